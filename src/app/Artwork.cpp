/*
 * Turns SVG resources into pixmaps, icons and a picture widget. olmuPixmap and the icon engine
 * share one cache of parsed renderers and the same render routine, while TPictureView owns a
 * renderer and paints straight from it. Icons are cached by name and draw their sizes on demand.
 * Both global caches are emptied by a routine that runs when the application object goes, so
 * pixmaps do not outlive it.
 */
#include "app/Artwork.h"

#include <QApplication>
#include <QIconEngine>
#include <QStyle>
#include <QStyleOption>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace, as the resource initialiser requires.
static void initOlmuImages()
{
    Q_INIT_RESOURCE(olmu_images);
}

namespace olmu {

// The static initialiser runs the registration once, however many times this is called.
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

namespace {

// Owns the renderers through raw pointers; forgetPictures deletes them.
QHash<QString, QSvgRenderer *> g_renderers;
QHash<QString, QIcon> g_icons;

// The pictures go with the application object.
void forgetPictures()
{
    g_icons.clear();
    qDeleteAll(g_renderers);
    g_renderers.clear();
}

// Each picture is parsed once for the whole run.
QSvgRenderer &rendererOf(const QString &name)
{
    // Both caches being empty marks the first use, so the clean-up is registered once. olmuIcon
    // makes the same test, as either function may come first. After a clean-up the caches are
    // empty again and a later use registers it anew.
    if (g_renderers.isEmpty() && g_icons.isEmpty())
        qAddPostRoutine(forgetPictures);
    // A reference to the slot in the hash: a new name gets a null pointer there, filled in below.
    // Nothing may be inserted into the hash while this reference is in use.
    QSvgRenderer *&renderer = g_renderers[name];
    if (!renderer) {
        initArtwork();
        renderer = new QSvgRenderer(artworkPath(name));
    }
    return *renderer;
}

// Works in device pixels. For size 100 × 50 at ratio 2 the pixmap is 200 × 100; a square picture
// is scaled to 100 × 100 and starts at x = (200 - 100) / 2 = 50. A picture that fails to load
// gives a fully transparent pixmap.
QPixmap render(QSvgRenderer &renderer, const QSize &size, qreal dpr)
{
    QPixmap pixmap(size * dpr);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QSizeF drawn = QSizeF(renderer.defaultSize());
        drawn.scale(QSizeF(pixmap.size()), Qt::KeepAspectRatio);
        const QPointF origin((pixmap.width() - drawn.width()) / 2.0,
                             (pixmap.height() - drawn.height()) / 2.0);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(origin, drawn));
    }
    // Set after painting: set earlier, the painter would count in logical units and the sizes
    // computed above would be too large.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

QPixmap olmuPixmap(const QString &name, const QSize &size, qreal dpr)
{
    return render(rendererOf(name), size, dpr);
}

namespace {

// Draws an icon at the size asked for, the first time it is asked for: a
// tab or a button shows one or two of the sizes, never all of them.
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString &name)
        : m_name(name)
    { }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(state);
        // Width in the upper 32 bits, height from bit 8, mode in the low 8 bits. For 24 × 32 in
        // Disabled mode (1), the upper half is 24 and the lower half 32 × 256 + 1 = 8193. The
        // state is left out because it does not affect the drawing.
        const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 8)
            | quint64(mode);
        auto it = m_pixmaps.constFind(key);
        if (it != m_pixmaps.constEnd())
            return it.value();
        QPixmap pm = render(rendererOf(m_name), size, 1.0);
        // The style derives the disabled, active or selected look from the normal drawing; if it
        // returns nothing, the normal one is kept.
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!generated.isNull())
                pm = generated;
        }
        m_pixmaps.insert(key, pm);
        return pm;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Asks for real pixels, then tags the copy with the ratio: a 24 × 24 rectangle at 1.5 uses
        // a 36 × 36 pixmap. The cached pixmap keeps ratio 1.
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Square pictures drawn in proportion: as large as asked.
        return size;
    }

    // Sizes announced to callers that ask; pixmap() still draws other sizes.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : {16, 20, 24, 32, 48})
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new SvgIconEngine(*this); }
    QString key() const override { return QStringLiteral("olmu-svg"); }

private:
    QString m_name;
    QHash<quint64, QPixmap> m_pixmaps;
};

} // namespace

QIcon olmuIcon(const QString &name)
{
    // One icon a name for the whole run, each size drawn once.
    auto it = g_icons.constFind(name);
    if (it != g_icons.constEnd())
        return it.value();
    if (g_renderers.isEmpty() && g_icons.isEmpty())
        qAddPostRoutine(forgetPictures);
    // The QIcon takes ownership of the engine, and its copies share it, so a size drawn for one
    // holder serves the others. The SVG is not parsed until something is drawn.
    const QIcon icon(new SvgIconEngine(name));
    g_icons.insert(name, icon);
    return icon;
}

TPictureView::TPictureView(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    initArtwork();
    m_renderer = new QSvgRenderer(artworkPath(name), this);
    // Capitalises the first letter after the prefix: "logo" gives "imgLogo".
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

// Fits the picture inside an 8-pixel margin. In a 216 × 316 widget the area is 200 × 300, so a 640
// × 480 picture becomes 200 × 150, centred vertically. Without a valid picture the rectangle is
// empty.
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
