#pragma once
#include "features/contacts/domain/entities/contact.h"
#include "features/patients/domain/entities/patient.h"
#include "features/referrals/presentation/state/referral_state.h"
#include "features/referral_kit/presentation/entry/referral_kit_composer_parts.h"
#include "features/referrals/presentation/widgets/referral_share_selection.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class Qv2RowButton;
class Qv2Spinner;
class ReferralBloc;
class ReferralSharePanel;

// One doctor of the picker: icon, name, specialty, phone and a plus.
class ReferralContactRow final : public Qv2Hover {
    Q_OBJECT
public:
    ReferralContactRow(Contact contact, std::function<void()> onTap, QWidget* parent = nullptr);
    const Contact& contact() const { return contact_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Contact contact_;
};

using ReferralUrgencySegment = ReferralUrgencySegmentOf<ReferralUrgency>;

// One row of the delivery choice: icon chip, title, line and tick mark.
class ReferralDeliveryRow final : public Qv2Hover {
    Q_OBJECT
public:
    ReferralDeliveryRow(ReferralDelivery delivery, std::function<void()> onTap, QWidget* parent = nullptr);
    ReferralDelivery delivery() const { return delivery_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title() const;
    QString line() const;
    ReferralDelivery delivery_;
    bool selected_ = false;
    AnimatedValue* tint_;
};

// A full-width line of 4-unit dashes every 8 units.
class ReferralDashedLine final : public QWidget {
    Q_OBJECT
public:
    explicit ReferralDashedLine(QWidget* parent = nullptr);
    void setColor(QColor color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

// The form of a new doctor referral: the doctor first, then urgency, letter,
// what to share and how to hand it over. The doctor and the delivery live in
// the state holder; the urgency, the letter, the search and the share are the
// composer's and go with it. Unsent input marks the visit's referral slot.
class ReferralComposer final : public ReferralComposerFrame {
    Q_OBJECT
public:
    ReferralComposer(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId, QList<Visit> visits,
                     std::function<void()> onClose, QWidget* parent = nullptr);
    ~ReferralComposer() override;

    // The visits offered, as the workspace has them now: a whole current
    // visit follows its files.
    void setVisits(QList<Visit> visits);

    // Unsent input: a chosen doctor, a letter, an urgency or a share other
    // than the default.
    bool isDraft() const;

    ReferralUrgency urgency() const { return urgency_; }
    void setUrgency(ReferralUrgency urgency);
    const ReferralShareSelection& share() const { return share_; }
    ReferralShareSelection& share() { return share_; }
    QPlainTextEdit* letterField() const { return letter_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* closeControl() const { return close_; }
    QWidget* addDoctorButton() const { return addDoctor_; }
    QWidget* changeButton() const { return change_; }
    QWidget* generateButton() const { return generate_; }
    bool generateIsAccent() const { return currentVisitId_.has_value(); }
    // The text in place of the doctor list; none while it shows rows.
    std::optional<QString> pickerMessage() const;
    bool pickerLoading() const;
    QList<ReferralContactRow*> contactRows() const { return rows_; }
    // Shown once a doctor is chosen.
    QWidget* formPart() const { return rest_; }
    ReferralSharePanel* sharePanel() const;
    QList<ReferralUrgencySegment*> urgencySegments() const { return segments_; }
    QList<ReferralDeliveryRow*> deliveryRows() const { return deliveries_; }
    Qv2RowButton* sendButton() const { return send_; }
    // The line above the send control: what a send shares now.
    QString shareSummary() const;

    void send();
    void clearContact();
    void addContact();
    void generateLetter();
    void openAttachment(const Visit& visit, const VisitAttachment& file);

protected:
    void changeEvent(QEvent* e) override;

private:
    bool unsentInput() const override { return isDraft(); }
    bool inputLostOnClose() const override;
    void onState();
    void refresh() override;
    void refreshPicker(const ReferralTabState& s);
    void refreshPanel();
    void restyle();
    void resetLocal() override;
    void fitLetter();
    QCoro::Task<> draftLetter();
    QCoro::Task<> fetchAndOpen(Visit visit, VisitAttachment file);

    QPointer<ReferralBloc> bloc_;
    qint64 patientId_;
    std::optional<qint64> currentVisitId_;
    QList<Visit> visits_;
    ReferralUrgency urgency_ = ReferralUrgency::normal;
    ReferralShareSelection share_;
    // Our own style sheets change the palette: not a theme change.
    bool restyling_ = false;

    QLabel* title_;
    Qv2Hover* close_;
    QLabel* doctorCaption_;
    QWidget* addDoctor_;
    QWidget* picker_;
    Qv2Spinner* pickerSpinner_;
    QLabel* pickerMessage_;
    QWidget* searchFrame_;
    QLineEdit* search_;
    QScrollArea* listScroll_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QLabel* noMatch_;
    QList<ReferralContactRow*> rows_;
    QWidget* selected_;
    QLabel* selectedName_;
    QLabel* selectedSpecialty_;
    QLabel* selectedPhone_;
    QWidget* change_;
    QWidget* rest_;
    QLabel* urgencyCaption_;
    QList<ReferralUrgencySegment*> segments_;
    QLabel* letterCaption_;
    QWidget* generate_;
    QPlainTextEdit* letter_;
    QLabel* shareCaption_;
    QWidget* shareBox_;
    ReferralSharePanel* panel_;
    QLabel* deliveryCaption_;
    QWidget* deliveryBox_;
    QList<ReferralDeliveryRow*> deliveries_;
    ReferralDashedLine* dashes_;
    QLabel* shareSummary_;
    Qv2RowButton* send_;
};

} // namespace orv
