#pragma once
#include "core/async/subscription.h"
#include "core/clinical/live/clinical_data.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class ClinicalIcon;
class Qv2RowButton;
class Qv2Spinner;
class TextButton;

// The user message of a refused reading: the service code's message, else
// the trimmed detail, else "An unexpected error occurred.".
QString clinicalRejectionMessage(const QLocale& locale, const std::optional<QString>& code, const QString& detail);

// The sidebar's pill of readings waiting to be sent (the author's, in every
// clinic) and of the clinic's refused ones: nothing when there are neither,
// a spinner while sending, else a cloud (amber) or a warning (red, while
// refused readings remain). A tap opens the tray for the clinic.
class ClinicalUnsentIndicator : public Qv2Hover {
    Q_OBJECT
public:
    ClinicalUnsentIndicator(std::shared_ptr<clinical::ClinicalData> data, qint64 clinicId, QWidget* parent = nullptr);

    qint64 clinicId() const { return clinicId_; }
    int pending() const { return pending_; }
    int refused() const { return refused_; }
    bool sending() const { return sending_; }
    // Shown while readings wait or the clinic has refused ones.
    bool shown() const;
    // Red while the clinic has refused readings, amber otherwise.
    bool refusedTone() const { return refused_ > 0; }
    // "n unsent" while readings wait, else "n refused", in the UI's language
    // and digits; empty when nothing is shown.
    QString text() const;
    bool showsSpinner() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    Qv2Pill tone() const;
    TextStyle textStyle() const;

    std::shared_ptr<clinical::ClinicalData> data_;
    qint64 clinicId_;
    int pending_ = 0;
    int refused_ = 0;
    bool sending_ = false;
    Qv2Spinner* spinner_;
    Subscription pendingSub_;
    Subscription sendingSub_;
    Subscription rejectedSub_;
};

// The unsent readings of a clinic: how many still wait, and every refused
// one with its reason, "Send again" (when the user may write it) and
// "Discard". It follows the engine's streams while open.
class ClinicalUnsentTray : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr int kMaxHeight = 560;

    ClinicalUnsentTray(std::shared_ptr<clinical::ClinicalData> data, qint64 clinicId, std::function<void()> onClose,
                       QWidget* parent = nullptr);

    using QWidget::show;
    // Opens it as a dialog over the window (a tap outside closes it);
    // completes when it closes.
    static QCoro::Task<> show(QWidget* context, qint64 clinicId, std::shared_ptr<clinical::ClinicalData> data);

    // One refused reading.
    class RefusedRow : public QWidget {
    public:
        RefusedRow(clinical::RejectedEntryView entry, std::shared_ptr<clinical::ClinicalData> data, QWidget* parent);
        const clinical::RejectedEntryView& entry() const { return entry_; }
        QString labelText() const;
        QString timeText() const;
        QString valueText() const;
        QString messageText() const;
        Qv2RowButton* sendAgainButton() const { return sendAgain_; }
        QLabel* permissionNote() const { return permission_; }
        TextButton* discardButton() const { return discard_; }

    protected:
        void paintEvent(QPaintEvent*) override;

    private:
        clinical::RejectedEntryView entry_;
        QLabel* label_;
        QLabel* time_;
        QLabel* value_ = nullptr;
        QLabel* message_;
        Qv2RowButton* sendAgain_ = nullptr;
        QLabel* permission_ = nullptr;
        TextButton* discard_;
    };

    QString title() const;
    QString waitingText() const;
    QList<RefusedRow*> rows() const;
    // "Nothing was refused." while it shows, else empty.
    QString nothingRefusedText() const;
    TextButton* closeButton() const { return close_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void refreshWaiting();
    void rebuildRows();
    void restyle();

    std::shared_ptr<clinical::ClinicalData> data_;
    qint64 clinicId_;
    std::function<void()> onClose_;
    int pending_ = 0;
    QList<clinical::RejectedEntryView> rejected_;
    QLabel* title_;
    QLabel* waiting_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsColumn_;
    QLabel* nothing_ = nullptr;
    QList<RefusedRow*> rows_;
    TextButton* close_;
    Subscription pendingSub_;
    Subscription rejectedSub_;
};

// The sidebar's place for the pill: follows the clinical session's active
// clinic and shows the indicator for it; nothing without an engine or a
// clinic.
class ClinicalUnsentBadge : public QWidget {
    Q_OBJECT
public:
    explicit ClinicalUnsentBadge(QWidget* parent = nullptr);
    ClinicalUnsentIndicator* indicator() const { return indicator_; }

private:
    void follow(std::optional<qint64> clinic);

    QVBoxLayout* slot_;
    QPointer<ClinicalUnsentIndicator> indicator_;
    std::optional<qint64> clinic_;
    Subscription clinicSub_;
};

} // namespace orv
