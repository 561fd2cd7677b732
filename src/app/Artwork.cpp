#include "app/Artwork.h"

#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace, as the resource initialiser requires.
static void initOlmuImages()
{
    Q_INIT_RESOURCE(olmu_images);
}

namespace olmu {

void initArtwork()
{
    static const bool done = [] {
        initOlmuImages();
        return true;
    }();
    Q_UNUSED(done);
}

QString artworkPath(const QString &name)
{
    return QStringLiteral(":/images/%1.svg").arg(name);
}

QPixmap olmuPixmap(const QString &name, const QSize &size, qreal dpr)
{
    initArtwork();
    QPixmap pixmap(size * dpr);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(artworkPath(name));
    if (renderer.isValid()) {
        QSizeF drawn = QSizeF(renderer.defaultSize());
        drawn.scale(QSizeF(pixmap.size()), Qt::KeepAspectRatio);
        const QPointF origin((pixmap.width() - drawn.width()) / 2.0,
                             (pixmap.height() - drawn.height()) / 2.0);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(origin, drawn));
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon olmuIcon(const QString &name)
{
    QIcon icon;
    for (int side : {16, 20, 24, 32, 48}) {
        for (qreal dpr : {1.0, 2.0})
            icon.addPixmap(olmuPixmap(name, QSize(side, side), dpr));
    }
    return icon;
}

TPictureView::TPictureView(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    initArtwork();
    m_renderer = new QSvgRenderer(artworkPath(name), this);
    setObjectName(QStringLiteral("img") + name.left(1).toUpper() + name.mid(1));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf4, 0xf7, 0xfa));
    setPalette(pal);
    setMinimumSize(200, 150);
}

TPictureView::~TPictureView() = default;

QSize TPictureView::sizeHint() const
{
    return m_renderer->isValid() ? m_renderer->defaultSize() : QSize(640, 480);
}

QRect TPictureView::pictureRect() const
{
    if (!m_renderer->isValid())
        return {};
    const int margin = 8;
    const QRect area = rect().adjusted(margin, margin, -margin, -margin);
    QSize drawn = m_renderer->defaultSize();
    drawn.scale(area.size(), Qt::KeepAspectRatio);
    QRect picture(QPoint(0, 0), drawn);
    picture.moveCenter(area.center());
    return picture;
}

void TPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(pictureRect()));
}

} // namespace olmu
