#pragma once
#include "features/patients/domain/entities/referral.h"
#include "features/referral_kit/presentation/entry/referral_kit_card.h"
#include "features/referrals/presentation/widgets/referral_replies.h"

#include "core/attachments/attachment_link_cache.h"
#include "core/print/sheet_printing.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class Clock;

// What a referral card reaches outside through, handed down by the tab.
struct ReferralCardServices {
    SheetPrinting printing;
    const Clock* clock = nullptr;
    ReplyImageLoader images;
    // Keeps what the pointers above point at alive with the cards.
    std::shared_ptr<const void> keepAlive;
};

// One doctor referral of the tab's list. Collapsed: the doctor, the state,
// the dates, the hint, the letter's first lines and the replies count.
// Expanded: the whole letter, what was shared, the replies and the actions.
class ReferralCard final : public ReferralCardFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onRefresh;
        // Called only after the user confirmed.
        std::function<void()> onRevoke;
        std::function<QCoro::Task<std::optional<QString>>()> resolveShareUrl;
        AttachmentLinkCache::Fetch resolveAttachmentUrl;
    };

    ReferralCard(Referral referral, bool busy, bool readOnly, std::optional<int> age, std::optional<QString> gender,
                 Actions actions, ReferralCardServices services, QWidget* parent = nullptr);

    // The same referral as the list has it now; the flags and the link
    // cache stay.
    void setReferral(Referral referral, bool busy, bool readOnly);
    const Referral& referral() const { return referral_; }
    bool isPrinting() const { return printing_; }
    bool isHighlighted() const override;
    double cardOpacity() const override;
    const std::shared_ptr<AttachmentLinkCache>& links() const { return links_; }

    std::optional<QString> letterPreview() const;
    std::optional<QString> repliesPill() const;
    std::optional<QString> letterText() const;
    QStringList sharedChips() const { return labelTexts(chips_); }
    std::optional<QString> erasedNote() const;
    ReferralReplies* replies() const { return replies_; }
    QWidget* printButton() const { return print_; }
    QWidget* printRing() const { return printRing_; }

    void print();

protected:
    void releaseKept() override;
    void clearParts() override;
    void buildHeader(QVBoxLayout* column) override;
    void buildCollapsed(QVBoxLayout* column) override;
    void buildExpanded(QVBoxLayout* column) override;
    QCoro::Task<bool> askCancelQuestion() override;

private:
    QCoro::Task<> runPrint();

    Referral referral_;
    bool busy_;
    bool readOnly_;
    std::optional<int> age_;
    std::optional<QString> gender_;
    Actions actions_;
    ReferralCardServices services_;
    std::shared_ptr<AttachmentLinkCache> links_;
    bool printing_ = false;

    QPointer<ReferralReplies> keptReplies_;
    QLabel* preview_ = nullptr;
    QLabel* pill_ = nullptr;
    QLabel* letter_ = nullptr;
    QList<QLabel*> chips_;
    QLabel* erased_ = nullptr;
    ReferralReplies* replies_ = nullptr;
    QWidget* print_ = nullptr;
    QWidget* printRing_ = nullptr;
};

} // namespace orv
