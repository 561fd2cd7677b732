/*
 * Creates the captions, buttons and number boxes of the calculation pages with one common look,
 * and holds the texts they share. Widgets made without a parent get one when the caller puts them
 * in a layout.
 */
#include "costing/CalculFields.h"

#include "common/Contrast.h"
#include "costing/CostingIcons.h"

#include <QLabel>
#include <QPushButton>

namespace olmu {

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setItalic(true);
    // Nine tenths of the inherited size, so a 10 point font gives 9 points.
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    setReadableTextColor(l, QColor(0x55, 0x55, 0x55));
    return l;
}

QPushButton *boutonCout(const QString &text, const QString &icone, const QString &hint)
{
    auto *b = new QPushButton(iconeCout(icone), text);
    b->setStatusTip(hint);
    b->setIconSize(QSize(16, 16));
    b->setMinimumWidth(110);
    return b;
}

NumberEdit *champNombre(DataTable *table, const QString &field, NumberEdit::Format format,
                        double maximum)
{
    auto *e = new NumberEdit;
    e->setObjectName(QStringLiteral("edt") + field);
    e->setFormat(format);
    e->setRange(0, maximum);
    // The format, range and empty rule are set before bind, so they already apply when the field
    // is attached.
    e->setEmptyToZero(true);
    e->bind(table, field);
    return e;
}

NumberEdit *champResultat(NumberEdit::Format format, const QString &objectName)
{
    auto *e = new NumberEdit;
    e->setObjectName(objectName);
    e->setReadOnly(true);
    e->setFormat(format);
    // The Tab key skips the box; it is bound to no field, so the caller fills it.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QString hintAjouter()
{
    return QStringLiteral("Ajoute un nouvel enregistrement");
}

QString hintSupprimer()
{
    return QStringLiteral("Supprime l'enregistrement sélectionné");
}

QString questionSuppression()
{
    return QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?");
}

} // namespace olmu
