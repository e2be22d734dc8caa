#pragma once
#include "features/contacts/domain/entities/contact.h"

#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QWidget>

class QLabel;

namespace orv {

class AnimatedValue;
class Qv2Spinner;

// A rounded square with a person: green for clinic contacts, grey for
// personal ones.
class ContactAvatar : public QWidget {
    Q_OBJECT
public:
    ContactAvatar(ContactSource source, int side, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }
    ContactSource source() const { return source_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ContactSource source_;
    int side_;
};

// The page's 42-high buttons. While busy a white spinner stands in for the
// label; an inactive button without the spinner is drawn at 60 %.
class ContactButton : public Qv2Hover {
    Q_OBJECT
public:
    enum class Kind { primary, secondary, danger };
    ContactButton(Kind kind, std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(QString label);
    QString label() const { return label_; }
    // An icon before the label.
    void setIcon(QString icon);
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Tap from outside (tests, the keyboard); nothing while inactive.
    void press();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, 42}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Kind kind_;
    std::function<void()> onTap_;
    QString label_;
    QString icon_;
    bool active_ = true;
    bool busy_ = false;
    Qv2Spinner* spinner_;
    AnimatedValue* hoverMix_;
};

// A square icon button with a tooltip; `danger` tints it red on hover.
class ContactIconButton : public Qv2Hover {
    Q_OBJECT
public:
    ContactIconButton(QString icon, int side, bool danger, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int side_;
    bool danger_;
};

// A label's font and colour in the page's style.
void styleContactsLabel(QLabel* label, const TextSpec& spec, const QColor& color);
QString contactsCss(const QColor& c);
// Fills owner with a vertical scroll area and answers its transparent body,
// laid out in a column with an inner margin of 28.
QWidget* contactsScrollBody(QWidget* owner);

} // namespace orv
