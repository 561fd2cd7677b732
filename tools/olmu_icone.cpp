// olmu-icone SVG PNG SIZE: renders the program's icon to a square PNG (the
// 256-pixel icon of the desktop menu).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("Usage : olmu-icone ICONE.svg ICONE.png TAILLE\n", stderr);
        return 1;
    }
    QSvgRenderer svg(args.at(1));
    const int size = args.at(3).toInt();
    if (!svg.isValid() || size <= 0)
        return 1;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    // The format follows the extension: .png, .ico (Windows).
    return image.save(args.at(2)) ? 0 : 1;
}
