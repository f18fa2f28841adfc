// The style of the program's menus: the application's style, except that the column of shortcut
// texts ("Ctrl+Shift+I") keeps a margin of its own before the menu's right edge, where the
// application's style would let the widest shortcut run up to the frame.
#include "platform/os_menu_style_qt.h"

#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace {

// The extra room: two average characters of the menu's font.
int shortcut_margin(const QStyleOption* option, const QWidget* widget)
{
    return 2 * (widget ? widget->fontMetrics() : option->fontMetrics).averageCharWidth();
}

bool has_shortcut(const QStyleOptionMenuItem* item)
{
    return item && item->menuItemType != QStyleOptionMenuItem::Separator && item->text.contains(u'\t');
}

class MenuStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem && has_shortcut(qstyleoption_cast<const QStyleOptionMenuItem*>(option)))
            result.rwidth() += shortcut_margin(option, widget);
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !has_shortcut(item)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // A wider shortcut column moves the shortcut left by the margin the item was given.
        QStyleOptionMenuItem shifted(*item);
        shifted.reservedShortcutWidth += shortcut_margin(option, widget);
        QProxyStyle::drawControl(element, &shifted, painter, widget);
    }
};

}  // namespace

QStyle* os_menu_style()
{
    // Reachable for the program's life: menus may outlive the application object's last events.
    static QStyle* style = new MenuStyle;
    return style;
}
