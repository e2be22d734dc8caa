#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace orv {

class AnimatedValue;

// One row of a settings card: a 44 rounded icon tile, the title (one line,
// or up to titleMaxLines), an optional subtitle, then either a trailing
// control or an optional accent action label and a chevron toward the end.
// A tappable row shows a hover colour and calls onTap; a destructive one is
// drawn in red.
class SettingsRow : public Qv2Hover {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        QString title;
        std::optional<QString> subtitle;
        int titleMaxLines = 1;
        std::optional<QString> actionLabel;
        QWidget* trailing = nullptr;
        bool destructive = false;
        bool tappable = true;
        std::function<void()> onTap;
    };

    explicit SettingsRow(Fields fields, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    void setActionLabel(const std::optional<QString>& label);
    QString title() const;
    std::optional<QString> subtitle() const;
    std::optional<QString> actionLabel() const { return fields_.actionLabel; }
    bool isDestructive() const { return fields_.destructive; }
    QWidget* trailing() const { return fields_.trailing; }
    void tap();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void hoverStateChange() override;

private:
    void refresh();
    void applyTitle();

    Fields fields_;
    AnimatedValue* hover_;
    QWidget* tile_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* action_ = nullptr;
    QWidget* chevron_ = nullptr;
};

// A rounded, bordered card of rows with a one-point divider between
// neighbours, indented 80 from the start edge.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDividerIndent = 80;

    explicit SettingsCard(QList<SettingsRow*> rows, QWidget* parent = nullptr);
    QList<SettingsRow*> rows() const { return rows_; }
    // Rows shown now, in order (hidden rows take no divider).
    QList<SettingsRow*> visibleRows() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<SettingsRow*> rows_;
};

} // namespace orv
