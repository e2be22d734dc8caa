/*
 * Draws the clinic's member roster: a count and an add button above a scrolling column of member
 * cards, or a centred notice when the roster is empty. RosterPane::setState is the way in for
 * data; it throws away the whole column and builds it again, so a MemberRow takes its texts,
 * colours and enabled flag in its constructor and is replaced rather than updated. Taps go the
 * other way, through the callbacks in MemberActions, which the pane hands on to its rows. While
 * the state is writing, the add and row buttons are disabled, and the row of the busy user shows a
 * spinner in place of its buttons.
 */
#include "features/clinic_members/presentation/pages/clinic_members_windows_page/member_list.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/clinic_role_labels.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv::clinic_members {

namespace {

// The round separator between role and phone number. Its fixed square size keeps the layout from
// stretching it into an ellipse.
class Dot : public QWidget {
public:
    Dot(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color)) { setFixedSize(4, 4); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(rect());
    }

private:
    QColor color_;
};

// A 14 pixel icon in one colour, fixed at construction; MemberRow puts it before the phone number.
class IconLabel : public QWidget {
public:
    IconLabel(QString icon, QColor color, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), color_(color)
    {
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icon_, QRectF(rect()), color_);
    }

private:
    QString icon_;
    QColor color_;
};

} // namespace

// Finds the member's role among the offered options by id, and the first match decides. A role
// that is not in the list counts as not managing, so such a member gets the neutral avatar and no
// manager badge.
bool isManager(const ClinicMember& member, const QList<ClinicRoleOption>& roleOptions)
{
    for (const ClinicRoleOption& o : roleOptions) {
        if (o.id == member.roleId)
            return o.managesClinic;
    }
    return false;
}

// ---- AddMemberButton

AddMemberButton::AddMemberButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
{
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AddMemberButton::sizeHint() const
{
    // Must be the same size and weight as the font in paintEvent, or the label would not fit the
    // measured width.
    const QFontMetrics fm(qv2Text(this, {.size = 13.5, .weight = weight::bold}).font());
    // The 54 is an 18 icon, an 8 gap and 14 of padding on each side. A label 100 wide asks for
    // 154.
    return {fm.horizontalAdvance(AppLocalizations::of(locale()).clinicMembersAdd()) + 54, 40};
}

void AddMemberButton::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // The label is looked up from the locale, so a new language changes the wanted width, and
    // updateGeometry makes the layout ask for it again. An enabled change needs the repaint, since
    // disabled is drawn faded.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::EnabledChange) {
        updateGeometry();
        update();
    }
}

void AddMemberButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so that box, icon and label fade together.
    if (!isEnabled())
        p.setOpacity(0.5);
    QColor fill = QColor::fromRgba(brand::primary);
    if (hovered() && isEnabled())
        fill = QColor::fromRgba(brand::primaryDark);
    paintBox(p, QRectF(rect()), 11, fill);
    const TextStyle style = qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = QColor(Qt::white)});
    const QString label = AppLocalizations::of(locale()).clinicMembersAdd();
    const int textW = QFontMetrics(style.font()).horizontalAdvance(label);
    const int total = 18 + 8 + textW;
    // Icon and label are centred as one group. At width 154 with a 100 wide label, total is 126
    // and x0 is 14.
    const int x0 = (width() - total) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Painter coordinates are not mirrored for right to left, so both places are worked out by
    // hand. With width 154 and x0 14, left to right puts the icon at 14 and the text at 40; right
    // to left puts the text at 14 to 114 and the icon at 122. The gap is 8 both ways.
    const QRectF icon = rtl ? QRectF(width() - x0 - 18, (height() - 18) / 2.0, 18, 18)
                            : QRectF(x0, (height() - 18) / 2.0, 18, 18);
    paintIcon(p, icons::plus(), icon, Qt::white);
    p.setFont(style.font());
    p.setPen(Qt::white);
    const QRect text = rtl ? QRect(x0, 0, textW, height()) : QRect(x0 + 26, 0, textW, height());
    p.drawText(text, Qt::AlignCenter, label);
}

// ---- RowIconButton

RowIconButton::RowIconButton(QString icon, bool destructive, bool dark, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), icon_(std::move(icon)), destructive_(destructive), dark_(dark)
{
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
    setFixedSize(36, 36);
}

void RowIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal(dark_);
    // A disabled button fades and skips the hover box, even with the pointer over it.
    if (!isEnabled())
        p.setOpacity(0.4);
    else if (hovered())
        paintBox(p, QRectF(rect()), 10, destructive_ ? pal.pillRed().bg : pal.hover());
    paintIcon(p, icon_, QRectF(9, 9, 18, 18), destructive_ ? pal.pillRed().fg : pal.btnText());
}

// ---- MemberAvatar

MemberAvatar::MemberAvatar(bool manager, bool dark, QWidget* parent) : QWidget(parent), manager_(manager), dark_(dark)
{
    setFixedSize(42, 42);
}

void MemberAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal(dark_);
    // Managers stand out by a green avatar, while their badge in the row is neutral; green among
    // the badges is kept for physicians.
    const Qv2Pill chip = manager_ ? pal.greenChip() : pal.neutralChip();
    paintBox(p, QRectF(rect()), 12, chip.bg);
    paintIcon(p, QStringLiteral("user"), QRectF(11, 11, 20, 20), chip.fg);
}

// ---- MemberBadge

MemberBadge::MemberBadge(QString label, QString icon, bool green, bool dark, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), icon_(std::move(icon)), green_(green), dark_(dark)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MemberBadge::sizeHint() const
{
    const QFontMetrics fm(qv2Text(this, {.size = 11, .weight = weight::bold}).font());
    // The width beyond the label is 36, of which paintEvent uses 30: 8 before the icon, 12 for it,
    // 4 after it and 6 at the far end. A label 60 wide gets a badge of 96 and a text area of 66,
    // so 6 are spare against clipping.
    return {fm.horizontalAdvance(label_) + 12 + 16 + 8, 22};
}

void MemberBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal(dark_);
    const Qv2Pill chip = green_ ? pal.greenChip() : pal.neutralChip();
    paintBox(p, QRectF(rect()), 11, chip.bg);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The badge is 22 high, so a 12 pixel icon at 5 sits in the middle. Right to left it moves to
    // the other end, and the 24 pixel text inset below changes sides with it.
    const QRectF icon = rtl ? QRectF(width() - 8 - 12, 5, 12, 12) : QRectF(8, 5, 12, 12);
    paintIcon(p, icon_, icon, chip.fg);
    const TextStyle style = qv2Text(this, {.size = 11, .weight = weight::bold, .color = chip.fg});
    p.setFont(style.font());
    p.setPen(chip.fg);
    const QRect text = rtl ? rect().adjusted(6, 0, -24, 0) : rect().adjusted(24, 0, -6, 0);
    // AlignLeading follows the widget's layout direction, so the label starts beside the icon on
    // either side.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading, label_);
}

// ---- MemberRow

MemberRow::MemberRow(const ClinicMember& member, const QList<ClinicRoleOption>& roleOptions, bool busy, bool enabled,
                     bool dark, const MemberActions& actions, QWidget* parent)
    : QWidget(parent), member_(member), dark_(dark)
{
    setObjectName(QStringLiteral("memberRow"));
    // A row of the roster, named by its texts: its buttons are found in it.
    setAccessibleRoleOf(this, QAccessible::ListItem);
    const Qv2Palette pal(dark);
    const auto& l10n = AppLocalizations::of(locale());
    const bool manager = isManager(member, roleOptions);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(14);
    avatar_ = new MemberAvatar(manager, dark, this);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    auto* name = elidedLabel(member.fullName, qv2Text(this, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading}), this);
    name->setObjectName(QStringLiteral("memberName"));
    // No stretch here: the stretch added last takes the spare width, which keeps the badges right
    // after the name.
    first->addWidget(name, 0);
    if (member.isPhysician)
        first->addWidget(new MemberBadge(l10n.clinicMembersPhysician(), QStringLiteral("stethoscope"), true, dark, this));
    if (manager)
        first->addWidget(new MemberBadge(l10n.clinicMembersManager(), QStringLiteral("shield"), false, dark, this));
    first->addStretch(1);
    text->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    const QString roleName = clinicRoleDisplayName(locale(), member.roleNameAr, member.roleNameEn.value_or(QString()));
    const TextStyle small = qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::muted});
    // Role label and dot are made together or not at all, so the phone number never follows a
    // stray separator. roleText() and showsDot() take these pointers as the sign that a role is
    // shown.
    if (!roleName.isEmpty()) {
        role_ = styledLabel(QString(), {}, this);
        role_->setText(roleName);
        applyTextStyle(role_, small);
        second->addWidget(role_);
        dot_ = new Dot(pal.mutedLight(), this);
        second->addWidget(dot_, 0, Qt::AlignVCenter);
    }
    second->addWidget(new IconLabel(icons::phone(), pal.muted(), this), 0, Qt::AlignVCenter);
    phone_ = styledLabel(QString(), {}, this);
    // The number reads left to right in both languages.
    phone_->setText(QChar(0x2066) + LocalizedPhoneDisplay::toLocalizedPhone(member.phone, locale()) + QChar(0x2069));
    applyTextStyle(phone_, qv2Tabular(small));
    second->addWidget(phone_);
    second->addStretch(1);
    text->addLayout(second);
    row->addLayout(text, 1);

    // A row has either the spinner or the two buttons. On the busy path change_ and remove_ are
    // not created here, so code reaching for them must allow for that.
    if (busy) {
        spinner_ = new Qv2Spinner(20, 2, this);
        spinner_->setColor(QColor::fromRgba(brand::primary));
        row->addWidget(spinner_, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    } else {
        // The handlers run long after this constructor's reference arguments may be gone, so they
        // hold the member and the actions by value. An empty callback makes the tap do nothing.
        const ClinicMember copy = member;
        change_ = new RowIconButton(QStringLiteral("arrow-left-right"), false, dark, [actions, copy] {
            if (actions.changeRole)
                actions.changeRole(copy);
        }, this);
        change_->setObjectName(QStringLiteral("memberChangeRole"));
        change_->setToolTip(l10n.clinicMembersChangeRole());
        change_->setEnabled(enabled);
        remove_ = new RowIconButton(QStringLiteral("trash-2"), true, dark, [actions, copy] {
            if (actions.remove)
                actions.remove(copy);
        }, this);
        remove_->setObjectName(QStringLiteral("memberRemove"));
        remove_->setToolTip(l10n.clinicMembersRemove());
        remove_->setEnabled(enabled);
        row->addWidget(change_, 0, Qt::AlignVCenter);
        row->addWidget(remove_, 0, Qt::AlignVCenter);
    }
}

QString MemberRow::roleText() const { return role_ ? role_->text() : QString(); }
// Strips the one direction mark the constructor puts at each end of the number. If that wrapping
// changes, this must change with it, or real digits are cut off.
QString MemberRow::phoneText() const { return phone_->text().mid(1, phone_->text().size() - 2); }
bool MemberRow::showsDot() const { return dot_ != nullptr; }

void MemberRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal(dark_);
    // The half pixel inset puts the outline on pixel centres, inside the widget's edge.
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, pal.card(), pal.cardBorder());
}

// ---- CenteredNotice

CenteredNotice::CenteredNotice(bool dark, QString icon, QString title, QString message, QWidget* action,
                               QWidget* parent)
    : QWidget(parent)
{
    const Qv2Palette pal(dark);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    // Matched by an equal stretch at the end, which centres the content vertically.
    col->addStretch(1);
    auto* tile = new QLabel(this);
    // 112 device pixels at ratio 2 make a 56 by 56 tile. The ratio is set before painting starts,
    // so the drawing below is in logical units: a 26 icon at 15 leaves 15 on each side. The
    // colours are fixed here, as the tile is painted just once.
    QPixmap pix(112, 112);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is given to the label.
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(0, 0, 56, 56), 16, pal.neutralChip().bg);
        paintIcon(p, icon, QRectF(15, 15, 26, 26), pal.neutralChip().fg);
    }
    tile->setPixmap(pix);
    tile->setFixedSize(56, 56);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    title_->setObjectName(QStringLiteral("noticeTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setText(title);
    applyTextStyle(title_, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    col->addWidget(title_);
    col->addSpacing(6);
    message_ = styledLabel(QString(), {}, this, {.wrap = true});
    message_->setObjectName(QStringLiteral("noticeMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setMaximumWidth(380);
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    message_->setText(message);
    applyTextStyle(message_, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted}));
    // As wide as the notice allows up to 380, centred, wrapping inside.
    auto* messageRow = new QHBoxLayout;
    // The empty stretches share what the message cannot use. A notice 600 wide has 552 inside its
    // margins; the message stops at 380 and the other 172 go to the two sides.
    messageRow->addStretch(0);
    messageRow->addWidget(message_, 1);
    messageRow->addStretch(0);
    col->addLayout(messageRow);
    // The action is optional. A given one becomes a child of the notice and is deleted with it.
    if (action) {
        col->addSpacing(18);
        action->setParent(this);
        col->addWidget(action, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
}

QString CenteredNotice::title() const { return title_->text(); }
QString CenteredNotice::message() const { return message_->text(); }

// The texts are read from the given locale at the time of the call, and this notice offers no
// action.
CenteredNotice* forbiddenNotice(bool dark, const QLocale& locale, QWidget* parent)
{
    const auto& l10n = AppLocalizations::of(locale);
    auto* n = new CenteredNotice(dark, QStringLiteral("lock"), l10n.clinicMembersForbiddenTitle(),
                                 l10n.clinicMembersForbiddenMessage(), nullptr, parent);
    n->setObjectName(QStringLiteral("membersForbidden"));
    return n;
}

// ---- RosterPane

RosterPane::RosterPane(MemberActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto* top = new QHBoxLayout;
    count_ = styledLabel(QString(), {}, this);
    count_->setObjectName(QStringLiteral("membersCount"));
    top->addWidget(count_);
    top->addStretch(1);
    add_ = new AddMemberButton([this] {
        if (actions_.add)
            actions_.add();
    }, this);
    add_->setObjectName(QStringLiteral("membersAdd"));
    top->addWidget(add_);
    col->addLayout(top);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list fill the viewport, so rows span its width and the empty notice can centre
    // itself in its height.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("membersScroll"));
    // The page's own background shows through the list.
    scroll->setStyleSheet(QStringLiteral("#membersScroll, #membersScroll > QWidget, #membersList { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget below hands it to the scroll area, and its layout is in
    // place before that, as QScrollArea requires.
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("membersList"));
    list_->setAutoFillBackground(false);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 16);
    listColumn_->setSpacing(10);
    scroll->setWidget(list_);
    col->addWidget(scroll, 1);
}

QString RosterPane::countText() const { return count_->text(); }

// Replaces everything shown with the given state. Texts and colours are read here too, so the rows
// keep the language and theme of the latest call.
void RosterPane::setState(const ClinicMembersLoaded& state)
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal = Qv2Palette::of(this);
    const QList<ClinicMember>& members = state.roster.members;
    count_->setText(StringLocalization::toLocalized(l10n.clinicMembersCount(int(members.size())), locale()));
    applyTextStyle(count_, qv2Text(this, {.size = 14, .weight = weight::semibold, .color = &Qv2Palette::muted}));
    // One write in progress disables the buttons of every row, not just the busy one, so a second
    // write cannot be started from this pane.
    const bool enabled = !state.writing();
    add_->setEnabled(enabled);

    // Dropped before the old widgets go, so that no pointer to a row or notice awaiting deletion
    // is left behind.
    rows_.clear();
    empty_ = nullptr;
    emptyAdd_ = nullptr;
    // takeAt passes the layout item to the caller, which deletes it; the widget is separate and
    // the stretch has none. Widgets go by deleteLater because this call may come from a tap on a
    // button inside one of them, whose handler is still running.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (members.isEmpty()) {
        // Has no parent yet; the notice adopts it below, so it is removed along with the notice on
        // the next call.
        emptyAdd_ = new AddMemberButton([this] {
            if (actions_.add)
                actions_.add();
        });
        emptyAdd_->setObjectName(QStringLiteral("membersEmptyAdd"));
        emptyAdd_->setEnabled(enabled);
        empty_ = new CenteredNotice(pal.isDark(), QStringLiteral("users"), l10n.clinicMembersEmptyTitle(),
                                    l10n.clinicMembersEmptyMessage(), emptyAdd_, list_);
        empty_->setObjectName(QStringLiteral("membersEmpty"));
        // The notice takes the full height through its stretch, so this branch returns without the
        // trailing stretch the rows need.
        listColumn_->addWidget(empty_, 1);
        return;
    }
    for (const ClinicMember& m : members) {
        // The row whose user id equals busyUserId is built busy; when none matches, no row shows a
        // spinner.
        auto* row = new MemberRow(m, state.roster.roleOptions, state.busyUserId == m.userId, enabled,
                                  pal.isDark(), actions_, list_);
        rows_.append(row);
        listColumn_->addWidget(row);
    }
    // Keeps a short list packed at the top instead of spreading its rows over the height. The next
    // call takes it out with the rows.
    listColumn_->addStretch(1);
}

} // namespace orv::clinic_members
