#pragma once
#include "core/async/stream.h"
#include "core/clinical/resolve/view_types.h"
#include "core/theme/qv2_palette.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace orv {

class Qv2Spinner;

// Holds the engine's "uploading now" flag for the fields below it; they
// learn of a change through sendingChanged, emitted only when the flag
// flips. False before the stream's first value.
class ClinicalSendingProvider : public QWidget {
    Q_OBJECT
public:
    ClinicalSendingProvider(Stream<bool> sending, QWidget* child, QWidget* parent = nullptr);

    bool sending() const { return sending_; }
    QWidget* child() const { return child_; }

Q_SIGNALS:
    void sendingChanged(bool sending);

private:
    bool sending_ = false;
    QWidget* child_;
    Subscription subscription_;
};

namespace ClinicalSendingScope {
// The nearest provider above the widget, or null.
ClinicalSendingProvider* nearest(const QWidget* widget);
// Its flag; false without a provider.
bool of(const QWidget* widget);
} // namespace ClinicalSendingScope

// A small icon of the bundled set, in one colour.
class ClinicalIcon : public QWidget {
public:
    ClinicalIcon(QString name, int side, QWidget* parent = nullptr);
    void set(QString name, QColor color);
    const QString& name() const { return name_; }
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    QColor color_;
    int side_;
};

// Base of the display bits: draws from (language, theme) in refresh() and
// runs it again when either changes.
class ClinicalBit : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    virtual void refresh() = 0;
    void changeEvent(QEvent* e) override;
};

// Per-field marker of a value recorded here: nothing once synced, a clock
// and "Waiting to send" (a spinner and "Sending…" while the engine uploads)
// when pending, a warning and "Not sent" when refused.
class ClinicalSyncBadge : public ClinicalBit {
    Q_OBJECT
public:
    explicit ClinicalSyncBadge(clinical::SyncState state, QWidget* parent = nullptr);

    QString text() const;
    bool showsSpinner() const;

protected:
    void refresh() override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void bindScope();

    clinical::SyncState state_;
    QPointer<ClinicalSendingProvider> scope_;
    QMetaObject::Connection scopeConnection_;
    bool sending_ = false;
    QHBoxLayout* row_;
    ClinicalIcon* icon_;
    Qv2Spinner* spinner_;
    QLabel* label_;
    Qv2Pill pill_;
};

// The caption of a quality tier, or none for an absent or unknown one
// (the comparison is exact).
std::optional<QString> clinicalTierLabelOf(const QLocale& locale, const std::optional<QString>& tier);

// Small muted caption of the tier; hidden when it has none.
class ClinicalTierCaption : public QLabel {
    Q_OBJECT
public:
    explicit ClinicalTierCaption(std::optional<QString> tier, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    std::optional<QString> tier_;
};

// A value that exists but that the user may not read.
class ClinicalRedactedValue : public ClinicalBit {
    Q_OBJECT
public:
    explicit ClinicalRedactedValue(QWidget* parent = nullptr);
    QString text() const { return label_->text(); }

protected:
    void refresh() override;

private:
    ClinicalIcon* icon_;
    QLabel* label_;
};

// A component this build has no field for.
class ClinicalUnsupportedField : public ClinicalBit {
    Q_OBJECT
public:
    explicit ClinicalUnsupportedField(QWidget* parent = nullptr);
    QString text() const { return label_->text(); }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent*) override;

private:
    ClinicalIcon* icon_;
    QLabel* label_;
};

// The clinic collects components this build does not know. Floating: as
// wide as its text, with a thin border and a shadow, to lie over content;
// in line: the full width. The close control shows only with an action.
class ClinicalOutdatedNotice : public ClinicalBit {
    Q_OBJECT
public:
    ClinicalOutdatedNotice(bool visible, std::function<void()> onClose, bool floating, QWidget* parent = nullptr);
    QString text() const { return label_->text(); }
    QWidget* closeButton() const { return close_; }
    bool floating() const { return floating_; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent*) override;

private:
    bool floating_;
    ClinicalIcon* icon_;
    QLabel* label_;
    QWidget* close_ = nullptr;
};

// Chip colours of a list tone in the widget's theme.
Qv2Pill clinicalChipPill(const QWidget* widget, ClinicalChipTone tone);

} // namespace orv
