#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace orv::diagnostics {

// A card with an upper-cased title over its children.
class Section : public QWidget {
    Q_OBJECT
public:
    explicit Section(std::function<QString()> title, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }
    QString title() const;
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QString()> titleText_;
    QLabel* title_;
    QVBoxLayout* body_;
};

// A label 150 wide and a value that can be selected and copied.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 150;

    explicit InfoRow(QWidget* parent = nullptr);
    void setTexts(const QString& label, const QString& value);
    QLabel* labelWidget() const { return label_; }
    QLabel* valueWidget() const { return value_; }

private:
    QLabel* label_;
    QLabel* value_;
};

// An on/off switch in the accent colour; a tap reports the new position.
class ToggleSwitch : public Qv2Hover {
    Q_OBJECT
public:
    explicit ToggleSwitch(std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override { return {40, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(bool)> onChanged_;
    bool on_ = false;
};

// "Verbose logging" and its switch.
class VerboseToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit VerboseToggleRow(std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return switch_; }
    void setTitle(const QString& title);

private:
    QLabel* title_;
    ToggleSwitch* switch_;
};

// A 46 high button with an icon and a one-line label. Primary: accent fill
// with a soft accent shadow; secondary: the ghost button. Without an action
// it shows at 55 % opacity and ignores taps.
class ActionButton : public Qv2Hover {
    Q_OBJECT
public:
    ActionButton(QString icon, bool primary, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setAction(std::function<void()> action);
    QString label() const { return label_; }
    bool reacts() const { return hasTap(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void applyShadow();

    QString icon_;
    bool primary_;
    QString label_;
};

} // namespace orv::diagnostics
