/*
 * Edits the clinic's roles: tiles on the left, the chosen role's names and permission rows on the
 * right. setDocument() brings in the data and the busy flag, and `send_` carries create, update
 * and delete events out; the document itself is never changed here. Input goes into a draft, which
 * draftIsDirty() compares with the stored role to decide whether Save reacts and whether leaving
 * asks. A new document object at the end of a write counts as success. Changing the selection
 * rebuilds both panes, while typing and ticking keep the widgets and go through refresh().
 */
#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page/role_editor.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/clinic_role_labels.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/centered_notice.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QEvent>
#include <QFuture>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orv::clinic_roles {

namespace {

// Paints one icon over its whole square. The colour is fixed at construction, so a mark takes on a
// new palette only when its owner builds it again.
class IconMark : public QWidget {
public:
    IconMark(QString icon, QColor color, int side, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), color_(std::move(color))
    {
        setFixedSize(side, side);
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

// "Standard" or "Custom" in the neutral chip colours.
class KindBadge : public QLabel {
public:
    KindBadge(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setContentsMargins(8, 3, 8, 3);
        applyTextStyle(this, qv2Text(this, {.size = 11, .weight = weight::bold,
                                            .color = Qv2Palette::of(parent).neutralChip().fg}));
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        {
            // The inner scope ends this painter before QLabel::paintEvent starts its own, as Qt
            // allows only one active painter on a widget. The box has to come first, or it would
            // cover the text.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            paintBox(p, QRectF(rect()), 8, Qv2Palette::of(this).neutralChip().bg);
        }
        QLabel::paintEvent(e);
    }
};

// A rounded card holding one domain's permissions.
class DomainCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        // Inset by half a pixel so that a one pixel border centred on the edge stays inside the
        // widget and is not cut off.
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, pal.card(), pal.cardBorder());
    }
};

// The footer band with its top border.
class FooterBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Qv2Palette pal = Qv2Palette::of(this);
        p.fillRect(rect(), pal.card());
        // Drawn after the card fill, which would otherwise cover the line.
        p.fillRect(QRect(0, 0, width(), 1), pal.divider());
    }
};

class VerticalDivider : public QWidget {
public:
    explicit VerticalDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qv2Palette::of(this).divider()); }
};

// The amber note about custom roles.
class CustomRoleNote : public QWidget {
public:
    explicit CustomRoleNote(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("customRoleNote"));
        const Qv2Palette pal = Qv2Palette::of(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(new IconMark(icons::info(), pal.amberChip().fg, 18, this), 0, Qt::AlignTop);
        row->addWidget(styledLabel(AppLocalizations::of(locale()).clinicRolesCustomNote(), qv2Text(this, {.size = 13, .weight = weight::medium, .color = pal.amberChip().fg,
                                                .height = 1.4}), this, {.wrap = true}),
                       1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, pal.amberChip().bg,
                 withOpacity(pal.amberChip().fg, 0.28));
    }
};

// Half opacity on a control that does not react.
void setDimmed(QWidget* w, bool dimmed)
{
    // The effect is made once and then only adjusted, since refresh() calls this again and again.
    // setGraphicsEffect() hands the effect to the widget and deletes the one before it, so an
    // effect of another kind on `w` would be lost.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? 0.5 : 1.0);
}

// Two equal buttons: "Cancel" outlined, the confirm solid red.
class ConfirmDialog : public QWidget {
public:
    ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent)
        : QWidget(parent)
    {
        markModalCard(this, {.radius = 18, .sheetFill = true, .border = true});
        setObjectName(QStringLiteral("rolesConfirmDialog"));
        setMaximumWidth(kWidth);
        const auto& l10n = AppLocalizations::of(locale());
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(0);
        auto* t = styledLabel(title, qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading}), this, {.wrap = true});
        t->setObjectName(QStringLiteral("confirmTitle"));
        col->addWidget(t);
        col->addSpacing(10);
        auto* m = styledLabel(message, qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::muted,
                                                    .height = 1.45}), this, {.wrap = true});
        m->setObjectName(QStringLiteral("confirmMessage"));
        col->addWidget(m);
        col->addSpacing(22);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* cancel = new Qv2RowButton(l10n.clinicRolesCancel(), Qv2PrimaryKind::outline, std::nullopt,
                                        [this] { answer(false); }, this);
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        // Solid danger red with a white bold label.
        auto* confirm = new Qv2HoverBox([this, confirmLabel](QPainter& p, const QRect& r, bool hovered, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            const Qv2Palette pal = Qv2Palette::of(this);
            paintBox(p, QRectF(r), 10, hovered ? pal.danger().darker(110) : pal.danger());
            const TextStyle style = qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = QColor(Qt::white)});
            // The label is measured so it can be centred by hand: a 60 wide text in a 180 wide
            // button starts at (180 - 60) / 2 = 60.
            const QSizeF size = measureRow(this, {RowPiece::text(confirmLabel, style)});
            paintRow(p, this, QRectF((r.width() - size.width()) / 2, 0, size.width(), r.height()),
                     {RowPiece::text(confirmLabel, style)});
        }, this);
        confirm->setOnTap([this] { answer(true); });
        confirm->setFixedHeight(40);
        confirm->setObjectName(QStringLiteral("confirmYes"));
        // The casts give both items the same type, without which the list of the loop could not be
        // deduced. Equal stretch and an expanding policy then make the buttons equally wide.
        for (QWidget* b : {static_cast<QWidget*>(cancel), static_cast<QWidget*>(confirm)}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(b, 1);
        }
        col->addLayout(row);
    }

    QSize sizeHint() const override
    {
        // Both texts wrap, so the height depends on the width and is asked for at the full 420. A
        // layout whose height does not depend on width answers -1, and the plain hint is used
        // then.
        const int h = layout()->heightForWidth(kWidth);
        return {kWidth, h > 0 ? h : QWidget::sizeHint().height()};
    }

private:
    static constexpr int kWidth = 420;

    void answer(bool yes)
    {
        // The value has to stay a bool: openConfirmDialog() reads it back with any_cast<bool>,
        // which matches the exact type only. Outside a modal the tap does nothing.
        if (auto* modal = ResponsiveModal::of(this))
            modal->finish(yes);
    }
};

} // namespace

// Tells whether the draft holds something to save. It is worked out from the draft and the stored
// role each time, so there is no flag that could fall out of step; undoing an edit by hand makes
// the draft clean again.
bool draftIsDirty(bool creating, const RoleDefinition* selected, const RoleDraft& draft)
{
    // For a new role the Arabic name alone decides. Ticked permissions or an English name without
    // it leave the draft clean, so Save stays inert.
    if (creating)
        return !draft.nameAr.trimmed().isEmpty();
    if (!selected)
        return false;
    // Compared trimmed because save() sends it trimmed: "Nurse " against a stored "Nurse" is no
    // change.
    if (draft.nameAr.trimmed() != selected->nameAr)
        return true;
    // An absent English name and an empty one count as equal, matching loadDraft(), which shows an
    // absent name as an empty field.
    if (draft.nameEn.trimmed() != selected->nameEn.value_or(QString()))
        return true;
    // Compared as sets, so order plays no part: unticking a key and ticking it again brings the
    // draft back to clean.
    const QSet<QString> stored(selected->permissions.cbegin(), selected->permissions.cend());
    return draft.permissions != stored;
}

// A QSet has no dependable iteration order, so the keys are sorted to give one list for one set.
// The set of "clinic.manage_roles" and "clinic.manage_members" always comes out with the members
// key first.
QStringList sortedPermissions(const QSet<QString>& keys)
{
    QStringList out(keys.cbegin(), keys.cend());
    // QString's operator< compares UTF-16 code units.
    std::sort(out.begin(), out.end());
    return out;
}

QString deleteRoleMessage(const QLocale& locale, const RoleDefinition& role)
{
    return AppLocalizations::of(locale).clinicRolesDeleteMessage(
        clinicRoleDisplayName(locale, role.nameAr, role.nameEn.value_or(QString())));
}

// Asks a yes or no question and reports it through `onAnswer`. Only an explicit true counts as
// yes; a dialog that could not be opened, or one that ended with no bool, answers false. The
// returned pointer is null in the first case, and `onAnswer` has then already run.
ResponsiveModal* openConfirmDialog(QWidget* context, const QString& title, const QString& message,
                                   const QString& confirmLabel, std::function<void(bool)> onAnswer)
{
    ResponsiveModal* modal = ResponsiveModal::open(context, [&](QWidget* host) -> QWidget* {
        return new ConfirmDialog(title, message, confirmLabel, host);
    });
    if (!modal) {
        onAnswer(false);
        return nullptr;
    }
    modal->result().then(context, [onAnswer = std::move(onAnswer)](const std::any& value) {
        // The pointer form of any_cast gives null for an empty or differently typed value where
        // the reference form would throw.
        const bool* yes = std::any_cast<bool>(&value);
        onAnswer(yes && *yes);
    });
    return modal;
}

// ---- NewRoleButton

NewRoleButton::NewRoleButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
{
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NewRoleButton::setLook(bool highlighted, bool busy)
{
    highlighted_ = highlighted;
    busy_ = busy;
    // Disabled as well as faded, so neither mouse nor keyboard starts a new draft during a write.
    setEnabled(!busy);
    update();
}

QSize NewRoleButton::sizeHint() const
{
    // Measures the same icon, gap and text that paintEvent() draws; a change to one needs the
    // other. The 24 is the 12 pixel inset on both sides: a row 80.3 wide gives 81 + 24 + 2 = 107,
    // which leaves 82 for it once the insets and the half pixels of the box are taken off.
    const QSizeF row = measureRow(this, {RowPiece::icon(icons::plus(), 16, {}), RowPiece::gap(6),
                                         RowPiece::text(AppLocalizations::of(locale()).clinicRolesNewRole(),
                                                        qv2Text(this, {.size = 13, .weight = weight::bold}))});
    return {int(std::ceil(row.width())) + 24 + 2, 34};
}

void NewRoleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (busy_)
        p.setOpacity(0.5);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fg = pal.text();
    // The highlight marks that a role is being created and wins over hovering, so the button looks
    // the same under the mouse in that mode.
    if (highlighted_) {
        paintBox(p, box, 10, pal.greenChip().bg, QColor::fromRgba(brand::primary), 1.2);
        fg = pal.greenChip().fg;
    } else {
        paintBox(p, box, 10, hovered() ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder(), 1);
    }
    paintRow(p, this, box.adjusted(12, 0, -12, 0),
             {RowPiece::icon(icons::plus(), 16, fg), RowPiece::gap(6),
              RowPiece::text(AppLocalizations::of(locale()).clinicRolesNewRole(),
                             qv2Text(this, {.size = 13, .weight = weight::bold, .color = fg}))});
}

// ---- RoleTile

RoleTile::RoleTile(const RoleDefinition& role, bool selected, bool busy, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), roleId_(role.id), selected_(selected)
{
    setObjectName(QStringLiteral("roleTile"));
    // No tap is set during a write, and paintEvent() then shows no hover either. There is no
    // setter for this: the editor builds new tiles with each document or busy change it is given.
    if (!busy)
        setOnTap(std::move(onTap));
    const Qv2Palette pal = Qv2Palette::of(parent);
    const auto& l10n = AppLocalizations::of(locale());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    // A long name is cut with an ellipsis instead of widening the pane, and it takes the stretch
    // so the shield stays at the end of the line.
    name_ = new ElidedLabel(clinicRoleDisplayName(locale(), role.nameAr, role.nameEn.value_or(QString())), this);
    applyTextStyle(name_, qv2Text(this, {.size = 14, .weight = weight::bold, .color = &Qv2Palette::heading}));
    first->addWidget(name_, 1);
    if (role.managesClinic) {
        shield_ = new IconMark(QStringLiteral("shield-check"), pal.greenChip().fg, 14, this);
        shield_->setObjectName(QStringLiteral("roleShield"));
        first->addWidget(shield_);
    }
    texts->addLayout(first);
    count_ = styledLabel(StringLocalization::toLocalized(l10n.clinicRolesMemberCount(int(role.memberCount)), locale()), qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}), this);
    texts->addWidget(count_);
    row->addLayout(texts, 1);
    kind_ = new KindBadge(role.isSystem ? l10n.clinicRolesStandard() : l10n.clinicRolesCustom(), this);
    kind_->setObjectName(QStringLiteral("roleKind"));
    row->addWidget(kind_, 0, Qt::AlignVCenter);
}

// The cast relies on the constructor, which makes `name_` an ElidedLabel and nothing else. The
// full text is returned, not the shortened one on screen.
QString RoleTile::nameText() const { return static_cast<ElidedLabel*>(name_)->fullText(); }
QString RoleTile::countText() const { return count_->text(); }
QString RoleTile::kindText() const { return kind_->text(); }

void RoleTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // The inset is half of the 1.5 wide border, which keeps the outline of a selected tile within
    // its bounds.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (selected_)
        paintBox(p, box, 12, pal.greenChip().bg, QColor::fromRgba(brand::primary), 1.5);
    else if (hovered() && hasTap())
        paintBox(p, box, 12, pal.hover());
}

// ---- PermissionRow

class PermissionRow::Box : public QWidget {
public:
    Box(bool restricted, QWidget* parent) : QWidget(parent), restricted_(restricted)
    {
        setFixedSize(20, 20);
        // Lets clicks on the box fall through to the row, so box and text toggle through the same
        // tap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool ticked = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Applies to the tick and the empty box alike, so a restricted permission still shows
        // whether the role holds it.
        if (restricted_)
            p.setOpacity(0.55);
        const Qv2Palette pal = Qv2Palette::of(this);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        if (ticked) {
            paintBox(p, box, 6, QColor::fromRgba(brand::primary));
            // The icon ends up 11.5 wide: 20, less 0.75 on both sides, is 18.5, less 3.5 on both
            // sides.
            paintIcon(p, icons::check(), box.adjusted(3.5, 3.5, -3.5, -3.5), Qt::white);
        } else {
            paintBox(p, box, 6, pal.card(), pal.btnGhostBorder(), 1.5);
        }
    }

private:
    bool restricted_;
};

PermissionRow::PermissionRow(const CataloguePermission& permission, bool ticked, std::function<void(bool)> onToggle,
                             QWidget* parent)
    : Qv2Hover(parent), key_(permission.key), ticked_(ticked), restricted_(permission.restricted)
{
    setObjectName(QStringLiteral("permissionRow"));
    const Qv2Palette pal = Qv2Palette::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    box_ = new Box(restricted_, this);
    box_->ticked = ticked;
    row->addWidget(box_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    label_ = styledLabel(localizedText(parent, permission.labelEn, permission.labelAr), qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text}), this, {.wrap = true});
    first->addWidget(label_, 0);
    // The lock and its tooltip tell the user why this row does not react; other rows have no lock,
    // and lockTooltip() is empty for them.
    if (restricted_) {
        lock_ = new IconMark(QStringLiteral("lock"), pal.muted(), 13, this);
        lock_->setObjectName(QStringLiteral("permissionLock"));
        lock_->setToolTip(AppLocalizations::of(locale()).clinicRolesRestrictedTooltip());
        first->addWidget(lock_, 0, Qt::AlignVCenter);
    }
    first->addStretch(1);
    texts->addLayout(first);
    const QString description = localizedText(parent, permission.descriptionEn, permission.descriptionAr);
    // A blank description gets no label, so it leaves no gap under the name; descriptionText()
    // then answers an empty string.
    if (!description.trimmed().isEmpty()) {
        description_ = styledLabel(description, qv2Text(this, {.size = 12.5, .weight = weight::medium,
                                                             .color = &Qv2Palette::muted}), this, {.wrap = true});
        texts->addWidget(description_);
    }
    row->addLayout(texts, 1);
    // The row reports the wanted value and does not tick itself. The editor answers through
    // setTicked(), so a toggle it refuses leaves the row as it was. `ticked_` is read at the time
    // of the tap, not captured.
    if (!restricted_)
        setOnTap([this, onToggle = std::move(onToggle)] { onToggle(!ticked_); });
    // A screen reader tells the row as the tick it is.
    setAccessibleRole(QAccessible::CheckBox);
    setAccessibleChecked(this, ticked_);
}

// Keeps three copies of the tick in step: the row's own, which the next tap negates, the box's,
// which is painted, and the one a screen reader hears. It does not call `onToggle`, so the editor
// can use it without a loop.
void PermissionRow::setTicked(bool ticked)
{
    ticked_ = ticked;
    box_->ticked = ticked;
    box_->update();
    setAccessibleChecked(this, ticked);
}

void PermissionRow::setBusy(bool busy)
{
    // Inert while a write runs; a restricted row never reacts, but keeps its
    // lock's tooltip.
    if (!restricted_)
        setEnabled(!busy);
}

QString PermissionRow::labelText() const { return label_->text(); }
QString PermissionRow::descriptionText() const { return description_ ? description_->text() : QString(); }
QString PermissionRow::lockTooltip() const { return lock_ ? lock_->toolTip() : QString(); }

// ---- RoleNameField

RoleNameField::RoleNameField(const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(styledLabel(locale().toUpper(label), qv2Text(this, {.size = 11, .weight = weight::bold,
                                                                     .color = &Qv2Palette::muted, .letterSpacing = 0.6}), this));
    edit_ = new QLineEdit(this);
    edit_->setMinimumHeight(44);
    edit_->setFont(qv2Text(this, {.size = 14, .weight = weight::medium}).font(font()));
    // Named as written, not in the capitals it is shown in.
    edit_->setAccessibleName(label);
    // Focus and enabled changes are delivered to the line edit, not to this widget, and the border
    // depends on both.
    edit_->installEventFilter(this);
    col->addWidget(edit_);
    errorLabel_ = styledLabel(QString(), qv2Text(this, {.size = 12, .weight = weight::semibold, .color = &Qv2Palette::danger}), this);
    errorLabel_->setObjectName(QStringLiteral("roleNameError"));
    errorLabel_->hide();
    col->addWidget(errorLabel_);
    // Comes last, as it reads `edit_` and sets the first border.
    restyle();
}

// Shows or clears the message under the field; nullopt hides the label.
void RoleNameField::setError(std::optional<QString> error)
{
    // refresh() calls this on each keystroke, mostly with the same value, and the early return
    // saves setting the style sheet anew.
    if (error == error_)
        return;
    error_ = std::move(error);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    restyle();
}

bool RoleNameField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                             event->type() == QEvent::EnabledChange))
        restyle();
    // The event is only observed; passing it on to the base lets the line edit handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void RoleNameField::restyle()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QColor border = pal.border();
    // An error outranks focus, so a field in error stays red while the user types in it. A
    // disabled field gets the plain border even if it still has focus.
    if (error_)
        border = pal.danger();
    else if (edit_->hasFocus() && edit_->isEnabled())
        border = QColor::fromRgba(brand::primary);
    // Colours are written with their alpha, which a Qt style sheet reads as #AARRGGBB, so
    // translucent palette colours keep their look.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1.5px solid %3; "
                                        "border-radius: 12px; padding: 0 12px; }")
                             .arg(pal.pickerBg().name(QColor::HexArgb), pal.text().name(QColor::HexArgb),
                                  border.name(QColor::HexArgb)));
}

// ---- RoleEditor

RoleEditor::RoleEditor(std::function<void(ClinicRolesEvent)> send, QWidget* parent)
    : QWidget(parent), send_(std::move(send))
{
    setObjectName(QStringLiteral("roleEditor"));
    const auto& l10n = AppLocalizations::of(locale());
    // Only the frame is built here. The tiles and the right-hand pane come with the first
    // setDocument(), when there is something to show.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("rolesPane"));
    pane->setFixedWidth(300);
    auto* paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(16, 18, 16, 0);
    paneColumn->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->addWidget(styledLabel(locale().toUpper(l10n.clinicRolesRolesHeading()), qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = &Qv2Palette::muted,
                                                .letterSpacing = 0.8}), pane),
                       1, Qt::AlignVCenter);
    // Leaving the page asks for an unsaved draft; a switch inside the editor drops it, as designed.
    new LeaveGuard(this, [this] { return !busy_ && dirty(); });
    newRole_ = new NewRoleButton([this] { startCreate(); }, pane);
    newRole_->setObjectName(QStringLiteral("newRoleButton"));
    heading->addWidget(newRole_);
    paneColumn->addLayout(heading);
    auto* scroll = new QScrollArea(pane);
    scroll->setObjectName(QStringLiteral("rolesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent without a style sheet: one would give the palette a
    // transparent window, which reads as the dark theme.
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(pane);
    list->setObjectName(QStringLiteral("rolesList"));
    listColumn_ = new QVBoxLayout(list);
    listColumn_->setContentsMargins(0, 0, 0, 16);
    listColumn_->setSpacing(6);
    // Holds the tiles at the top of a tall pane. rebuildList() inserts ahead of it, so it has to
    // remain the last item.
    listColumn_->addStretch(1);
    scroll->setWidget(list);
    // setWidget fills the widget's background; the page's shows through.
    list->setAutoFillBackground(false);
    paneColumn->addWidget(scroll, 1);
    row->addWidget(pane);
    row->addWidget(new VerticalDivider(this));

    detailColumn_ = new QVBoxLayout;
    detailColumn_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(detailColumn_, 1);
}

// Looks the selected id up in the current document. The pointer leads into `data_`, so it must not
// be kept across a setDocument() or in a dialog's answer. Null means that nothing is selected,
// that a role is being created, or that the id is no longer listed.
const RoleDefinition* RoleEditor::selectedRole() const
{
    if (!data_ || !selectedRoleId_)
        return nullptr;
    for (const RoleDefinition& r : data_->roles)
        if (r.id == *selectedRoleId_)
            return &r;
    return nullptr;
}

RoleDraft RoleEditor::draft() const { return RoleDraft{draftAr_, draftEn_, draftPermissions_}; }

bool RoleEditor::dirty() const { return draftIsDirty(creating_, selectedRole(), draft()); }

RoleTile* RoleEditor::tile(qint64 roleId) const
{
    for (RoleTile* t : tiles_)
        if (t->roleId() == roleId)
            return t;
    return nullptr;
}

PermissionRow* RoleEditor::permissionRow(const QString& key) const
{
    for (PermissionRow* r : rows_)
        if (r->key() == key)
            return r;
    return nullptr;
}

// Takes each document and busy flag from the page. The first call selects the first role; later
// calls keep the selection and the draft unless a write has just succeeded. Success is recognised
// from three things together: the editor was busy, it no longer is, and the document is another
// object than before.
void RoleEditor::setDocument(std::shared_ptr<const ClinicRolesData> data, bool busy)
{
    // Holds the old document through this call, because onWriteSucceeded() needs its ids after
    // `data_` has been replaced.
    const std::shared_ptr<const ClinicRolesData> previous = data_;
    const bool wasBusy = busy_;
    data_ = std::move(data);
    busy_ = busy;
    // Runs once, even for a document without roles, in which case nothing is selected and the
    // right side shows the prompt.
    if (!started_) {
        started_ = true;
        if (data_ && !data_->roles.isEmpty()) {
            selectedRoleId_ = data_->roles.first().id;
            loadDraft(data_->roles.first());
        }
        rebuildList();
        rebuildDetail();
        return;
    }
    rebuildList();
    // A failed write answers with the same document: the draft stays.
    if (wasBusy && !busy_ && previous && data_ && data_ != previous) {
        onWriteSucceeded(*previous);
        // The selection may just have moved, so the tiles made above can mark the wrong role.
        rebuildList();
        rebuildDetail();
        return;
    }
    // The detail widgets stay, and with them the text cursor and scroll position; just their
    // enabled state and the error are updated.
    refresh();
}

// Copies the stored role into the draft. It takes in keys the catalogue does not list and
// restricted ones too: no row can untick them, so they go back to the service unchanged on save.
void RoleEditor::loadDraft(const RoleDefinition& role)
{
    draftAr_ = role.nameAr;
    draftEn_ = role.nameEn.value_or(QString());
    draftPermissions_ = QSet<QString>(role.permissions.cbegin(), role.permissions.cend());
}

// Settles selection and draft after a write. The event that was sent is not remembered, so the
// kind of write is told from the state: creating, a selected role that is still there (updated),
// or one that is gone (deleted).
void RoleEditor::onWriteSucceeded(const ClinicRolesData& previous)
{
    if (creating_) {
        // The answer does not say which role is new, so it is found by its id: with 1 and 2 known
        // and 1, 2 and 5 answered, 5 is selected. If no id is new, nothing is selected and the
        // prompt appears.
        QSet<qint64> known;
        for (const RoleDefinition& r : previous.roles)
            known.insert(r.id);
        creating_ = false;
        submitted_ = false;
        for (const RoleDefinition& r : data_->roles) {
            if (!known.contains(r.id)) {
                selectedRoleId_ = r.id;
                loadDraft(r);
                return;
            }
        }
        return;
    }
    submitted_ = false;
    if (const RoleDefinition* role = selectedRole()) {
        // Reloaded from the answer rather than kept, so the draft matches what the service stored
        // and is clean again.
        loadDraft(*role);
        return;
    }
    // The selected role was deleted: the first remaining one takes its place, or the prompt if the
    // list is empty.
    selectedRoleId_.reset();
    if (!data_->roles.isEmpty()) {
        selectedRoleId_ = data_->roles.first().id;
        loadDraft(data_->roles.first());
    }
}

// Switches to a role and loads its stored values. Choosing the role that is already selected does
// the same and so resets its draft.
void RoleEditor::select(qint64 roleId)
{
    if (busy_)
        return;
    creating_ = false;
    submitted_ = false;
    selectedRoleId_ = roleId;
    if (const RoleDefinition* role = selectedRole())
        loadDraft(*role);
    rebuildList();
    rebuildDetail();
}

void RoleEditor::startCreate()
{
    if (busy_)
        return;
    creating_ = true;
    submitted_ = false;
    // With no id set selectedRole() is null, so code that needs a stored role has to check
    // `creating_` first, as rebuildDetail() does.
    selectedRoleId_.reset();
    draftAr_.clear();
    draftEn_.clear();
    draftPermissions_.clear();
    rebuildList();
    rebuildDetail();
    // Only after the rebuild does `nameAr_` point to the new field; focus given earlier would go
    // to the discarded one.
    if (nameAr_)
        nameAr_->edit()->setFocus();
}

void RoleEditor::togglePermission(const QString& key, bool on)
{
    if (busy_)
        return;
    if (on)
        draftPermissions_.insert(key);
    else
        draftPermissions_.remove(key);
    // Updates the one row in place, since rebuilding the pane would lose the scroll position.
    if (PermissionRow* row = permissionRow(key))
        row->setTicked(on);
    refresh();
}

// Sends the draft as a create or an update. Names go out trimmed and the permissions sorted; the
// editor stays as it is until setDocument() brings the outcome, so a failed write costs the user
// nothing.
void RoleEditor::save()
{
    if (busy_ || !dirty())
        return;
    // Set before refresh(), which shows the name error only once a save has been tried.
    submitted_ = true;
    refresh();
    if (draftAr_.trimmed().isEmpty())
        return;
    const QString nameAr = draftAr_.trimmed();
    const QString trimmedEn = draftEn_.trimmed();
    // A blank English name is sent as absent, not as an empty string: "  " becomes nullopt.
    const std::optional<QString> nameEn = trimmedEn.isEmpty() ? std::nullopt : std::optional(trimmedEn);
    const QStringList permissions = sortedPermissions(draftPermissions_);
    if (creating_) {
        send_(ClinicRolesCreateRequested{nameAr, nameEn, permissions});
        return;
    }
    const RoleDefinition* role = selectedRole();
    if (!role)
        return;
    // Built by value before any dialog opens, because `role` points into a document that may be
    // replaced while the question is on screen.
    const ClinicRolesUpdateRequested update{role->id, nameAr, nameEn, permissions};
    // True when this save would leave no role managing the clinic. If roles 1 and 2 both manage
    // it, saving 1 without the key finds one other and goes straight out; if only 1 does, the
    // count is 0 and the user is asked first.
    const bool losesManagement = role->managesClinic &&
                                 !permissions.contains(QString::fromUtf16(ClinicPermissionKeys::kManageRoles)) &&
                                 data_->otherManagerCount(role->id) == 0;
    if (!losesManagement) {
        send_(update);
        return;
    }
    const auto& l10n = AppLocalizations::of(locale());
    // The dialog's answer comes later, when the editor may already be gone; the guarded pointer
    // then turns a yes into nothing.
    QPointer<RoleEditor> self(this);
    openConfirmDialog(this, l10n.clinicRolesLastManagerTitle(), l10n.clinicRolesLastManagerMessage(),
                      l10n.clinicRolesLastManagerConfirm(), [self, update](bool yes) {
        if (yes && self)
            self->send_(update);
    });
}

void RoleEditor::remove()
{
    if (busy_)
        return;
    const RoleDefinition* role = selectedRole();
    // Repeats the rule by which rebuildDetail() leaves the delete button out for a system role,
    // and also covers having no role selected.
    if (!role || role->isSystem)
        return;
    const auto& l10n = AppLocalizations::of(locale());
    QPointer<RoleEditor> self(this);
    // The id is copied for the answer, as the role it belongs to lives only as long as its
    // document.
    const qint64 roleId = role->id;
    openConfirmDialog(this, l10n.clinicRolesDeleteTitle(), deleteRoleMessage(locale(), *role), l10n.clinicRolesDelete(),
                      [self, roleId](bool yes) {
        if (yes && self)
            self->send_(ClinicRolesDeleteRequested{roleId});
    });
}

// Replaces all tiles from the current document, selection and busy flag. It can run inside the tap
// of one of these tiles, through select(), so the tile being tapped is among those dropped; a
// plain delete in place of discardWidget() would destroy it during its own event.
void RoleEditor::rebuildList()
{
    for (RoleTile* t : std::as_const(tiles_))
        discardWidget(t);
    tiles_.clear();
    newRole_->setLook(creating_, busy_);
    if (!data_)
        return;
    QWidget* list = listColumn_->parentWidget();
    int index = 0;
    for (const RoleDefinition& role : data_->roles) {
        const qint64 id = role.id;
        auto* t = new RoleTile(role, !creating_ && selectedRoleId_ == id, busy_, [this, id] { select(id); }, list);
        tiles_.append(t);
        // Inserted by position from 0 so that the tiles follow the document's order and stay above
        // the stretch.
        listColumn_->insertWidget(index++, t);
    }
}

// Builds the right-hand pane anew from the draft, not from the stored role, so callers must settle
// selection and draft first. The member pointers are cleared before anything else because they
// lead into the pane being dropped, and a null `nameAr_` is how refresh() knows that there are no
// fields.
void RoleEditor::rebuildDetail()
{
    discardWidget(detail_);
    detail_ = nullptr;
    prompt_ = nullptr;
    nameAr_ = nullptr;
    nameEn_ = nullptr;
    customNote_ = nullptr;
    rows_.clear();
    save_ = nullptr;
    delete_ = nullptr;
    const auto& l10n = AppLocalizations::of(locale());
    const RoleDefinition* role = selectedRole();
    // Past this return either a role is being created or `role` is set, which the code below
    // relies on when it reads `role->templateKey`.
    if (!creating_ && !role) {
        auto* prompt = new CenteredNotice(QStringLiteral("user-cog"), l10n.clinicRolesPickTitle(),
                                          l10n.clinicRolesPickMessage(), this);
        prompt->setObjectName(QStringLiteral("rolesSelectPrompt"));
        detail_ = prompt_ = prompt;
        detailColumn_->addWidget(detail_, 1);
        return;
    }
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("roleDetailPane"));
    auto* col = new QVBoxLayout(pane);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* scroll = new QScrollArea(pane);
    scroll->setObjectName(QStringLiteral("roleDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // In the pane's tree from the start: its texts read the pane's language.
    auto* body = new QWidget(pane);
    body->setObjectName(QStringLiteral("roleDetailBody"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(28, 22, 28, 22);
    bodyColumn->setSpacing(18);

    nameAr_ = new RoleNameField(l10n.clinicRolesNameArLabel(), body);
    nameAr_->setObjectName(QStringLiteral("roleNameAr"));
    // Filled before textChanged is connected. The other way round, this call would run refresh()
    // while `nameEn_` and `save_` are still null.
    nameAr_->edit()->setText(draftAr_);
    connect(nameAr_->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        draftAr_ = text;
        refresh();
    });
    bodyColumn->addWidget(nameAr_);
    nameEn_ = new RoleNameField(l10n.clinicRolesNameEnLabel() + QLatin1Char(' ') + l10n.clinicRolesOptional(), body);
    nameEn_->setObjectName(QStringLiteral("roleNameEn"));
    // An English name reads from the left even in a right-to-left interface; Qt also mirrors
    // AlignLeft by direction, so both settings are needed.
    nameEn_->edit()->setLayoutDirection(Qt::LeftToRight);
    nameEn_->edit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameEn_->edit()->setText(draftEn_);
    connect(nameEn_->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        draftEn_ = text;
        refresh();
    });
    bodyColumn->addWidget(nameEn_);
    // The note appears for a new role and for one without a template key; `isSystem` is not what
    // decides here.
    if (creating_ || !role->templateKey) {
        customNote_ = new CustomRoleNote(body);
        bodyColumn->addWidget(customNote_);
    }
    for (const PermissionDomain& domain : data_->domains) {
        auto* card = new DomainCard(body);
        card->setObjectName(QStringLiteral("permissionDomain"));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 14, 0, 8);
        cardColumn->setSpacing(0);
        auto* title = styledLabel(locale().toUpper(localizedText(this, domain.labelEn, domain.labelAr)), qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = &Qv2Palette::heading,
                                               .letterSpacing = 0.8}), card);
        title->setContentsMargins(16, 0, 16, 6);
        cardColumn->addWidget(title);
        for (const CataloguePermission& permission : domain.permissions) {
            // Copied for the lambda, because the row can outlive the document that `permission`
            // refers to: refresh() keeps the rows when a new one comes.
            const QString key = permission.key;
            auto* r = new PermissionRow(permission, draftPermissions_.contains(key),
                                        [this, key](bool on) { togglePermission(key, on); }, card);
            rows_.append(r);
            cardColumn->addWidget(r);
        }
        bodyColumn->addWidget(card);
    }
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    // Set after setWidget(), as for the list, or the fill would be turned on again.
    body->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    auto* footer = new FooterBand(pane);
    footer->setObjectName(QStringLiteral("roleEditorFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 14, 24, 14);
    // Without a stored role there is nothing to delete, and system roles stay, so `delete_` is
    // null in these cases and refresh() has to check it.
    if (!creating_ && role && !role->isSystem) {
        delete_ = new Qv2RowButton(l10n.clinicRolesDelete(), std::nullopt, Qv2SecondaryKind::danger,
                                   [this] { remove(); }, footer);
        delete_->setObjectName(QStringLiteral("deleteRoleButton"));
        footerRow->addWidget(delete_);
    }
    footerRow->addStretch(1);
    save_ = new Qv2RowButton(creating_ ? l10n.clinicRolesCreate() : l10n.clinicRolesSave(), Qv2PrimaryKind::green,
                             std::nullopt, [this] { save(); }, footer);
    save_->setObjectName(QStringLiteral("saveRoleButton"));
    footerRow->addWidget(save_);
    col->addWidget(footer);

    detail_ = pane;
    detailColumn_->addWidget(detail_, 1);
    // Applies the busy flag and the Save state to the widgets just made, which start out enabled.
    refresh();
}

// Brings the existing widgets in line with the draft, the busy flag and `submitted_` without
// building any. It runs on each keystroke and tick, so it has to stay cheap and must not write to
// the text fields.
void RoleEditor::refresh()
{
    newRole_->setLook(creating_, busy_);
    // The prompt is showing. Otherwise `nameAr_`, `nameEn_` and `save_` are all set, as
    // rebuildDetail() makes them together.
    if (!nameAr_)
        return;
    nameAr_->edit()->setEnabled(!busy_);
    nameEn_->edit()->setEnabled(!busy_);
    const bool nameValid = !draftAr_.trimmed().isEmpty();
    // An untouched empty field is not marked as wrong. After a tried save the message follows the
    // text: it goes with the first visible character and returns when the field is emptied.
    nameAr_->setError(submitted_ && !nameValid
                          ? std::optional(AppLocalizations::of(locale()).clinicRolesNameRequired())
                          : std::nullopt);
    for (PermissionRow* r : std::as_const(rows_))
        r->setBusy(busy_);
    if (delete_)
        delete_->setEnabled(!busy_);
    const bool reacts = dirty() && !busy_;
    save_->setBusy(busy_);
    save_->setEnabled(reacts);
    // Dimmed only when idle with nothing to save. During a write the button shows its own busy
    // look at full opacity, so a clean draft gives 0.5, and a changed draft or a running write
    // 1.0.
    setDimmed(save_, !reacts && !busy_);
}

} // namespace orv::clinic_roles
