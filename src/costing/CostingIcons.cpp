/*
 * Turns a picture name into a QIcon by drawing SVG source held in the program. svgOf() maps the
 * name to its text, and iconeCout() parses that text once and paints it onto four transparent
 * pixmaps that together form the icon. The name table is built once and kept, but the finished
 * icons are not, so each call draws its pictures again.
 */
#include "costing/CostingIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace olmu {

namespace {

// The returned pointer refers to a string literal: it stays valid for the whole run and must not
// be freed. An unknown name gives nullptr.
const char *svgOf(const QString &name)
{
    // Every drawing uses the same 32 x 32 view box, so stroke widths compare directly from one
    // picture to another. A closing parenthesis followed at once by a double quote ends the raw
    // literal, so a colour must not be written as fill="rgb(0,0,0)" here.
    static const QHash<QString, const char *> images = {
        {QStringLiteral("description"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M7 3h13l6 6v20H7z" fill="#fdfdfd" stroke="#5b6b7c" stroke-width="1.5"/>
<path d="M20 3v6h6" fill="#dfe6ee" stroke="#5b6b7c" stroke-width="1.5"/>
<path d="M11 14h11M11 18h11M11 22h8" stroke="#5b3f8c" stroke-width="2"/></svg>)"},
        {QStringLiteral("materiel"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="8" width="26" height="18" rx="2" fill="#cfe0f1" stroke="#35618f" stroke-width="1.5"/>
<circle cx="11" cy="19" r="3.5" fill="#fff" stroke="#35618f" stroke-width="1.5"/>
<circle cx="21" cy="19" r="3.5" fill="#fff" stroke="#35618f" stroke-width="1.5"/>
<rect x="8" y="10" width="16" height="4" fill="#35618f"/></svg>)"},
        {QStringLiteral("environnement"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 15L16 5l12 10v13H4z" fill="#f3e3c3" stroke="#8a5a1c" stroke-width="1.5"/>
<path d="M16 13c3 4 4 6 4 8a4 4 0 0 1-8 0c0-2 1-4 4-8z" fill="#e8762b"/></svg>)"},
        {QStringLiteral("preparation"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="10" r="5" fill="#f1d3b5" stroke="#6b4a2b" stroke-width="1.5"/>
<path d="M6 28c0-7 4-11 10-11s10 4 10 11z" fill="#4f8fd0" stroke="#2c5d8f" stroke-width="1.5"/></svg>)"},
        {QStringLiteral("controle"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="13" cy="9" r="5" fill="#f1d3b5" stroke="#6b4a2b" stroke-width="1.5"/>
<path d="M3 28c0-7 4-11 10-11s10 4 10 11z" fill="#5fae6a" stroke="#2f7139" stroke-width="1.5"/>
<path d="M19 22l4 4 7-9" fill="none" stroke="#2f7139" stroke-width="2.5"/></svg>)"},
        {QStringLiteral("prevention"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M16 3l11 4v8c0 7-5 12-11 14C10 27 5 22 5 15V7z" fill="#f2c94c" stroke="#9a7410" stroke-width="1.5"/>
<path d="M16 9v10M11 14h10" stroke="#9a2b10" stroke-width="3"/></svg>)"},
        {QStringLiteral("resultats"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M16 16V3a13 13 0 1 0 13 13z" fill="#4f8fd0" stroke="#2c5d8f" stroke-width="1.2"/>
<path d="M18 14V2a12 12 0 0 1 12 12z" fill="#e8762b" stroke="#a44f15" stroke-width="1.2"/></svg>)"},
        {QStringLiteral("ajouter"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="16" r="13" fill="#4caf50" stroke="#2e7d32" stroke-width="1.5"/>
<path d="M16 9v14M9 16h14" stroke="#fff" stroke-width="3.5" stroke-linecap="round"/></svg>)"},
        {QStringLiteral("supprimer"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="16" r="13" fill="#e53935" stroke="#b71c1c" stroke-width="1.5"/>
<path d="M9 16h14" stroke="#fff" stroke-width="3.5" stroke-linecap="round"/></svg>)"},
        {QStringLiteral("dupliquer"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="4" y="4" width="16" height="19" rx="1.5" fill="#e3ecf6" stroke="#35618f" stroke-width="1.5"/>
<rect x="12" y="10" width="16" height="19" rx="1.5" fill="#fff" stroke="#35618f" stroke-width="1.5"/>
<path d="M16 16h8M16 20h8M16 24h5" stroke="#35618f" stroke-width="1.5"/></svg>)"},
        {QStringLiteral("verrou"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M10 14v-4a6 6 0 0 1 12 0v4" fill="none" stroke="#6d6d6d" stroke-width="3"/>
<rect x="6" y="14" width="20" height="15" rx="2" fill="#f2b824" stroke="#9a7410" stroke-width="1.5"/>
<circle cx="16" cy="21" r="2.5" fill="#5a4306"/></svg>)"},
    };
    return images.value(name, nullptr);
}

} // namespace

QIcon iconeCout(const QString &name)
{
    // Stays a null icon when the name is unknown; nothing is reported to the caller.
    QIcon icon;
    if (const char *svg = svgOf(name)) {
        // The braces matter: with parentheses this line would declare a function instead of a
        // renderer.
        QSvgRenderer renderer {QByteArray(svg)};
        // A stroke of 1.5 units becomes 0.75 pixel at size 16 and 2.25 pixels at size 48.
        for (int size : {16, 24, 32, 48}) {
            QPixmap pixmap(size, size);
            // A new pixmap holds undefined pixels, and the drawings leave parts of the square
            // uncovered.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
            // The painter must let go of the pixmap before the icon takes a copy of it.
            painter.end();
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

} // namespace olmu
