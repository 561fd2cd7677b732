// A drop-down over a coded list: it offers names and holds a key.
//
//     auto *cbb = new CodedComboBox(this);
//     cbb->setList(CodedList::fromQuery(db, sql, {category}));
//     cbb->bind(dm->tblNonConformite, "NC_EQ_ACIDE");     // optional
//     cbb->setCompanion(labAutre, edtAutre);               // optional "Autre" box
//
// - The value is the key of the chosen entry (0 = nothing chosen). A stored
//   key that the list does not offer (a masked row) still shows its name; a
//   key that no row has shows "(inconnu)" and is kept as it is.
// - The user chooses an entry with the list, the arrow keys or by typing its
//   first letters; Delete or Backspace clears the choice.
// - Bound to a field of a table object, the box shows the current row's key
//   and writes the user's choice into the row (the table enters Edit); a
//   cleared choice writes a null value.
// - setList() replaces the offered entries and keeps the value. When the new
//   list does not know the value, the name already shown stays shown (a
//   cascade: choosing another stage does not blank the point).
// - Companion ("Autre" rule): the label and the box given to setCompanion()
//   are shown while the displayed name is exactly "Autre" and hidden
//   otherwise, whenever the value changes, when the list closes and when the
//   box loses the focus. Hiding never touches their text.
#pragma once

#include "storage/CodedList.h"

#include <QComboBox>
#include <QPointer>

namespace olmu {

class DataTable;
class FieldLink;

class CodedComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CodedComboBox(QWidget *parent = nullptr);
    // Shown for a stored key that no row has.
    static const QString UnknownName;

    void setList(const CodedList &list);
    const CodedList &list() const { return m_list; }

    // Key shown (0 when nothing is chosen).
    qint64 key() const { return m_key; }
    bool hasValue() const { return m_key > 0; }
    // Shows a key as its name (even a masked one). Null, 0 or less clears.
    // Does not write to a bound table.
    void setKey(const QVariant &key);
    void clearKey() { setKey(QVariant()); }
    // The name on screen (also for a key the list does not offer).
    QString displayText() const;

    void bind(DataTable *table, const QString &field);
    DataTable *table() const;
    QString field() const;

    void setCompanion(QWidget *label, QWidget *box);
    // Shows or hides the companion for the name on screen; also run by the
    // box itself (see above).
    void applyAutreRule();
    bool companionShown() const;

    void hidePopup() override;

signals:
    // The user changed the choice (list, keys, clearing).
    void keyEdited(qint64 key);
    // The list closed (whatever was chosen).
    void closedUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showKey(qint64 key, bool keepShownName, const QString &shownName = {});
    void userChose(qint64 key);

    CodedList m_list;
    qint64 m_key = 0;
    QString m_outsideName; // shown while the key is not among the items
    FieldLink *m_link = nullptr;
    QPointer<QWidget> m_companionLabel;
    QPointer<QWidget> m_companionBox;
    bool m_updating = false;
};

} // namespace olmu
