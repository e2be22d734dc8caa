#pragma once
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "features/patients/domain/entities/referral.h"
#include "features/referrals/presentation/shared/widgets/referral_replies.h"

#include "core/attachments/attachment_link_cache.h"
#include "core/print/sheet_printing.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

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
class ReferralCard final : public Qv2Hover {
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
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool isPrinting() const { return printing_; }
    bool isHighlighted() const;
    double cardOpacity() const;
    const std::shared_ptr<AttachmentLinkCache>& links() const { return links_; }

    QString hintText() const;
    QStringList metaTexts() const;
    std::optional<QString> letterPreview() const;
    std::optional<QString> repliesPill() const;
    std::optional<QString> letterText() const;
    QStringList sharedChips() const;
    std::optional<QString> erasedNote() const;
    ReferralReplies* replies() const { return replies_; }
    QWidget* refreshButton() const { return refresh_; }
    QWidget* printButton() const { return print_; }
    QWidget* cancelButton() const { return cancel_; }
    QWidget* busyRing() const { return busyRing_; }
    QWidget* printRing() const { return printRing_; }
    QWidget* actionsRow() const { return actionsRow_; }

    void print();
    void confirmCancel();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void rebuild();
    void buildHeader(QVBoxLayout* column);
    void buildCollapsed(QVBoxLayout* column);
    void buildExpanded(QVBoxLayout* column);
    void buildActions(QVBoxLayout* column);
    void restyleEffects();
    QCoro::Task<> runPrint();
    QCoro::Task<> askCancel();

    Referral referral_;
    bool busy_;
    bool readOnly_;
    std::optional<int> age_;
    std::optional<QString> gender_;
    Actions actions_;
    ReferralCardServices services_;
    std::shared_ptr<AttachmentLinkCache> links_;
    bool expanded_ = false;
    bool printing_ = false;
    Qv2ExpandMotion expand_{this};

    QWidget* body_ = nullptr;
    QLabel* hint_ = nullptr;
    QList<QLabel*> meta_;
    QLabel* preview_ = nullptr;
    QLabel* pill_ = nullptr;
    QLabel* letter_ = nullptr;
    QList<QLabel*> chips_;
    QLabel* erased_ = nullptr;
    ReferralReplies* replies_ = nullptr;
    QWidget* refresh_ = nullptr;
    QWidget* print_ = nullptr;
    QWidget* cancel_ = nullptr;
    QWidget* busyRing_ = nullptr;
    QWidget* printRing_ = nullptr;
    QWidget* actionsRow_ = nullptr;
};

} // namespace orv
