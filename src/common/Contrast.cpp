/*
 * Measures the contrast between two colours and shifts the lightness of a text colour until it can
 * be read on its background. setReadableTextColor() attaches one ReadableText to a widget; this
 * object filters the widget's events and runs readableColor() again when the palette changes, for
 * instance with a new system theme.
 */
#include "common/Contrast.h"

#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace olmu {

namespace {

// Turns an sRGB channel (0 to 1) into linear light, as luminance weights apply to linear values
// only: 0.5 becomes about 0.214.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Keeps one widget's text colour readable on its background.
class ReadableText : public QObject
{
public:
    // The widget is also the parent, so this object is destroyed with it and m_widget stays valid.
    ReadableText(QWidget *widget, const QColor &wanted)
        : QObject(widget)
        , m_widget(widget)
        , m_wanted(wanted)
    {
        widget->installEventFilter(this);
        apply();
    }

    void setWanted(const QColor &wanted)
    {
        m_wanted = wanted;
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::PaletteChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    // Starts from m_wanted each time and not from the colour in place; otherwise corrections would
    // pile up and the wanted colour would not return with a better background.
    void apply()
    {
        QPalette p = m_widget->palette();
        bool changed = false;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor background = p.color(group, m_widget->backgroundRole());
            const QColor color = readableColor(m_wanted, background);
            if (p.color(group, m_widget->foregroundRole()) != color) {
                p.setColor(group, m_widget->foregroundRole(), color);
                changed = true;
            }
        }
        if (changed)
            m_widget->setPalette(p); // the change comes back once, unchanged
    }

    QWidget *m_widget;
    QColor m_wanted;
};

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Runs from 1 for equal colours to 21 for black and white (1.05 / 0.05), whichever comes first.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableColor(const QColor &wanted, const QColor &background, double minimum)
{
    if (contrastRatio(wanted, background) >= minimum)
        return wanted;
    // Lighter on a dark background, darker on a light one: whichever end
    // reads better.
    const bool lighter = contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background);
    const QColor end = lighter ? QColor(Qt::white) : QColor(Qt::black);
    // If even white or black falls short of the minimum, the better of the two is returned.
    if (contrastRatio(end, background) < minimum)
        return end;
    float h, s, l, a;
    wanted.toHsl().getHslF(&h, &s, &l, &a);
    // Qt gives greys a hue of -1. Their saturation is 0, so 0 serves as well.
    if (h < 0)
        h = 0;
    float low = l, high = lighter ? 1.0f : 0.0f; // `high` always reads
    // Halves the interval while `low` fails and `high` passes. From lightness 0.6 towards black,
    // it tries 0.3; if that reads, 0.45 next. Returning `high` gives the passing colour closest to
    // the wanted one.
    for (int i = 0; i < 24; ++i) {
        const float mid = (low + high) / 2;
        if (contrastRatio(QColor::fromHslF(h, s, mid), background) >= minimum)
            high = mid;
        else
            low = mid;
    }
    return QColor::fromHslF(h, s, high).toRgb();
}

void setReadableTextColor(QWidget *widget, const QColor &wanted)
{
    if (!widget)
        return;
    static const char *property = "olmuReadableText";
    // A second call changes the colour of the existing object instead of adding another filter.
    // The cast relies on this property holding nothing but a ReadableText.
    if (auto *existing = widget->property(property).value<QObject *>()) {
        static_cast<ReadableText *>(existing)->setWanted(wanted);
        return;
    }
    widget->setProperty(property, QVariant::fromValue<QObject *>(new ReadableText(widget, wanted)));
}

} // namespace olmu
