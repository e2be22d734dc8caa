#pragma once
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orv {

class AnimatedValue;
class LocaleCubit;
class Qv2Hover;

// The brand mark, drawn in a 400 x 400 design space scaled to size.
class OrvessaLogo : public QWidget {
    Q_OBJECT
public:
    OrvessaLogo(int size, double radius, bool shadow, double innerScale, QWidget* parent = nullptr);
    // Paints the mark into a size x size square at the origin.
    static void paint(QPainter& p, double size, double radius, double innerScale);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
    double radius_;
    double innerScale_;
};

// Two options side by side, always left to right; a thumb slides under the
// selected one. Taps call on-left / on-right, also on the selected option.
class SegmentedPill : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString leftLabel, rightLabel;
        bool leftSelected = true;
        std::function<void()> onLeft, onRight;
        QString leftIcon, rightIcon;
        bool iconOnly = false;
    };
    explicit SegmentedPill(Options options, QWidget* parent = nullptr);

    void setLeftSelected(bool left);
    bool leftSelected() const { return options_.leftSelected; }
    // Thumb position, 0 left, 1 right.
    double thumb() const;
    QRect leftRect() const;
    QRect rightRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    double segmentWidth(const QString& label, const QString& icon) const;
    Options options_;
    AnimatedValue* thumb_;
};

// English / العربية, following LocaleCubit.
class LanguagePill : public SegmentedPill {
    Q_OBJECT
public:
    explicit LanguagePill(LocaleCubit& locale, QWidget* parent = nullptr);
};

// "Version 1.2.3+45" in the UI language; "—" when the version is unknown.
class AppVersionLabel : public QWidget {
    Q_OBJECT
public:
    explicit AppVersionLabel(QWidget* parent = nullptr, std::function<QString()> version = {});
    QString text() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    std::function<QString()> version_;
    QLabel* label_;
};

// The back button of full-screen pages. Without an action it pops the
// nearest navigator when that can pop.
class AppBackButton : public QWidget {
    Q_OBJECT
public:
    AppBackButton(std::function<void()> onPressed, bool bordered, int iconSize, int size, QWidget* parent = nullptr);
    Qv2Hover* button() const { return button_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    Qv2Hover* button_;
};

// The Diagnostics pill of the sign-in screen; opens "/diagnostics".
class DiagnosticsCornerButton : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticsCornerButton(QWidget* parent = nullptr);
    Qv2Hover* button() const { return button_; }
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* e) override;

private:
    Qv2Hover* button_;
};

// What a screen shows when its data cannot be loaded, with a retry.
class Qv2ErrorState : public QWidget {
    Q_OBJECT
public:
    Qv2ErrorState(std::optional<bool> dark, QString title, QString message, std::function<void()> onRetry,
                  QWidget* parent = nullptr);
    Qv2Hover* retryButton() const { return retry_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    std::optional<bool> dark_;
    QLabel* title_;
    QLabel* message_;
    Qv2Hover* retry_;
};

} // namespace orv
