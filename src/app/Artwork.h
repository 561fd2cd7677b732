// The program's pictures and icons, drawn as SVG in the resources
// (":/images/<name>.svg").
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace olmu {

// Makes sure the pictures are registered (they live in a static library).
void initArtwork();
// Resource path of a picture: "logo" -> ":/images/logo.svg".
QString artworkPath(const QString &name);
// An icon drawn at the usual sizes (16 to 48 pixels, and twice that for
// high-density screens).
QIcon olmuIcon(const QString &name);
// The picture drawn at `size` (kept in proportion inside it, centred on a
// transparent background) for a screen of pixel ratio `dpr`.
QPixmap olmuPixmap(const QString &name, const QSize &size, qreal dpr = 1.0);

// A picture that fills its page: centred, as large as the page allows, kept
// in proportion.
class TPictureView : public QWidget
{
    Q_OBJECT
public:
    explicit TPictureView(const QString &name, QWidget *parent = nullptr);
    ~TPictureView() override;
    // The rectangle the picture takes in the widget.
    QRect pictureRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_renderer;
};

} // namespace olmu
