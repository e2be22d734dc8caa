#pragma once
// The pieces of the sidebar. Private to the sidebar (and its tests): nothing
// else builds them.
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/windows/shell_deps.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace orv::sidebar_detail {

// A colour that fades to each new target over the duration.
class ColorTween {
public:
    ColorTween(QWidget* owner, int durationMs);
    void setTarget(const QColor& target);
    QColor value() const;
    QColor target() const { return to_; }

private:
    QColor from_;
    QColor to_;
    AnimatedValue* t_;
};

// One sidebar entry.
struct NavItemData {
    QString icon;
    QString label;
};

class SidebarNavTile : public Qv2Hover {
    Q_OBJECT
public:
    SidebarNavTile(NavItemData entry, double iconSize, double labelSize, std::function<void()> onTap,
                   QWidget* parent = nullptr);

    void setEntry(NavItemData entry);
    void setActive(bool active);
    void setCompact(bool compact);
    void setQv2Palette(Qv2Palette palette);

    const NavItemData& entry() const { return entry_; }
    bool isActive() const { return active_; }
    bool isCompact() const { return compact_; }
    // The fill the tile is heading for (none: transparent) and its content colour.
    QColor fillColor() const;
    QColor contentColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverStateChange() override;

private:
    void restyle();

    NavItemData entry_;
    double iconSize_;
    double labelSize_;
    bool active_ = false;
    bool compact_ = false;
    Qv2Palette palette_{false};
    ColorTween fill_;
    AnimatedValue* padding_;
};

class CollapseBtn : public Qv2Hover {
    Q_OBJECT
public:
    CollapseBtn(std::function<void()> onTap, QWidget* parent = nullptr);

    void setCompact(bool compact);
    void setQv2Palette(Qv2Palette palette);
    // Where a tap moves the sidebar's edge: right in the compact layout
    // left to right, mirrored in right to left.
    bool pointsRight() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverStateChange() override;
    void changeEvent(QEvent* e) override;

private:
    bool compact_ = false;
    Qv2Palette palette_{false};
    ColorTween fill_;
};

// The logo head: the brand logo (a tap toggles the sidebar), the product
// name and the collapse button; in the compact layout logo above button.
class SidebarLogo : public QWidget {
    Q_OBJECT
public:
    SidebarLogo(QWidget* logo, std::function<void()> onToggle, QWidget* parent = nullptr);

    void setCompact(bool compact);
    void setQv2Palette(Qv2Palette palette);
    bool isCompact() const { return compact_; }
    CollapseBtn* collapseButton() const { return collapse_; }
    QWidget* logoHost() const { return logoHost_; }
    QString productName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void place();
    QRectF nameRect() const;

    Qv2Hover* logoHost_;
    CollapseBtn* collapse_;
    bool compact_ = false;
    Qv2Palette palette_{false};
};

// The clinic row at the bottom: avatar, clinic name and role; a tap
// switches clinic.
class ProfileRow : public QWidget {
    Q_OBJECT
public:
    ProfileRow(ShellClinicSource source, std::function<void()> onSwitchClinic, QWidget* parent = nullptr);

    void setCompact(bool compact);
    void setQv2Palette(Qv2Palette palette);

    // "?" until a read has given a non-empty name.
    QString avatarText() const;
    std::optional<QString> nameText() const;
    // The role line as shown (empty: no line).
    QString roleText() const;
    bool isCompact() const { return compact_; }
    Qv2Hover* box() const { return box_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void readClinic();
    void relayout();
    void paintClinicBox(QPainter& p, const QRect& rect, bool hovered);
    int boxHeightFor(int width) const;
    double textWidthFor(int boxWidth) const;

    ShellClinicSource source_;
    std::optional<ShellClinicDisplay> clinic_;
    quint64 generation_ = 0;
    Qv2HoverBox* box_;
    ColorTween fill_;
    bool compact_ = false;
    Qv2Palette palette_{false};
};

} // namespace orv::sidebar_detail
