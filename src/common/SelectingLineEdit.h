// A line edit whose whole content is selected when it gets the focus, by the
// keyboard or by a click, so that what is typed replaces it. Once inside,
// clicks place the caret as usual.
#pragma once

#include <QLineEdit>

class QFocusEvent;
class QMouseEvent;

namespace olmu {

class SelectingLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // Call from focusInEvent once the box has shown what it holds.
    void selectOnFocus(const QFocusEvent *event);

    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_selectOnRelease = false;
};

} // namespace olmu
