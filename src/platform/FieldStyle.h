#pragma once

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

// The application's style, with the panels of text fields drawn from a small cache of pixmaps.
// The default style strokes each field's rounded, antialiased frame anew on every paint, which
// costs more than anything else a field draws; a ledger sheet shows 339 fields in four sizes.
// The look is the base style's: a panel is drawn by it once per size, state and colours.
class FieldStyle : public QProxyStyle {
public:
    // The shared instance, made on first use from the application's current style; nullptr when
    // that style cannot be made again by its name (the fields then keep the application's style).
    static FieldStyle* instance();
    // Gives a plain text field this style (nothing when there is no instance).
    static void applyTo(QWidget* field);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    explicit FieldStyle(QStyle* base);
    QPixmap panel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

    bool m_cacheable;
    mutable QHash<QByteArray, QPixmap> m_panels;
};
