#pragma once
#include "features/referrals/presentation/widgets/referral_dialog_parts.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace orv {

class AnimatedValue;
class Qv2HoverBox;
class Qv2RowButton;
class ReferralBloc;

// "Draft with AI": the reason for the referral, the service's draft for
// review, another try with another reason, and the accepted letter as the
// result. Opening it clears whatever outcome an earlier draft left in the
// state holder. Accepting over a letter the composer already holds asks
// first.
class ReferralAiLetterDialog final : public ReferralDialogCard {
    Q_OBJECT
public:
    enum class Phase { loading, reason, review };

    ReferralAiLetterDialog(ReferralBloc& bloc, qint64 patientId, qint64 visitId, bool hasLetter,
                           QWidget* parent = nullptr);

    Phase phase() const { return phase_; }
    // "loading", "reason" or "review".
    QString phaseKey() const;
    std::optional<QString> draft() const { return draft_; }
    std::optional<QString> bannerText() const;

    QPlainTextEdit* reasonInput() const { return reason_; }
    Qv2RowButton* primaryButton() const { return primary_; }
    Qv2RowButton* cancelButton() const { return cancel_; }
    Qv2RowButton* regenerateButton() const { return regenerate_; }
    Qv2RowButton* acceptButton() const { return accept_; }
    Qv2HoverBox* closeButton() const { return close_; }
    QLabel* reviewText() const { return review_; }
    QScrollArea* reviewScroll() const { return reviewScroll_; }

    void generate();
    void regenerate();
    void cancelEdit();
    QCoro::Task<> accept();

protected:
    void refresh() override;

private:
    void onState();
    void showPhase(Phase phase);
    std::optional<QString> failureMessage() const;

    QPointer<ReferralBloc> bloc_;
    qint64 patientId_;
    qint64 visitId_;
    bool hasLetter_;
    bool hasReason_ = false;
    bool editing_ = false;
    bool accepting_ = false;
    std::optional<QString> draft_;
    Phase phase_ = Phase::reason;

    QLabel* title_;
    Qv2HoverBox* close_;
    QWidget* body_;
    QGraphicsOpacityEffect* fade_;
    AnimatedValue* fadeIn_;
    AnimatedValue* height_;
    QWidget* loadingPage_;
    QLabel* loadingLabel_;
    QWidget* reasonPage_;
    QWidget* banner_;
    QLabel* bannerLabel_;
    QLabel* reasonLabel_;
    QPlainTextEdit* reason_;
    QLabel* note_;
    Qv2RowButton* cancel_;
    Qv2RowButton* primary_;
    QWidget* reviewPage_;
    QLabel* reviewNote_;
    QScrollArea* reviewScroll_;
    QLabel* review_;
    Qv2RowButton* regenerate_;
    Qv2RowButton* accept_;
};

// Opens the dialog over the window of context; the accepted letter, or none
// when it was closed without one.
QCoro::Task<std::optional<QString>> showReferralAiLetterDialog(QWidget* context, ReferralBloc& bloc, bool hasLetter,
                                                               qint64 patientId, qint64 visitId);

// "Replace your letter?": true for Replace, false for Keep mine, none when
// dismissed.
QCoro::Task<std::optional<bool>> confirmLetterOverwrite(QWidget* context);

} // namespace orv
