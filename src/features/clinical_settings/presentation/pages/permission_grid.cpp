/*
 * Builds a card with one column per role and one row per stage or collection, and decides how each
 * cell looks and whether it can be tapped. The section picks a row's cell for each role, compares
 * its key with the busy key and hands the result to PermissionCell, which settles on one look for
 * its whole life. A tap only calls the toggle with the opposite grant; the cell does not change
 * itself. The new grant appears when the section is built again from a new state.
 */
#include "features/clinical_settings/presentation/pages/permission_grid.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/clinical_settings/presentation/state/clinical_settings_bloc.h"
#include "features/clinical_settings/presentation/pages/section_card.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/clinic_role_labels.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv::clinical_settings {

namespace {

// Set by the section's constructor and searched by cell(), so both must go through here. Row "x"
// and the doctor role give "cell:x:doctor".
QString cellName(const QString& rowKey, ClinicRole role)
{
    return QStringLiteral("cell:") + rowKey + QLatin1Char(':') + clinicRoleWireText(role);
}

QWidget* thinLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget paints no background of its own; with auto fill the Window colour set below
    // becomes the line.
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, Qv2Palette::of(parent).divider());
    line->setPalette(lp);
    return line;
}

} // namespace

// The order settles cells for which several conditions hold: a forced cell outside the defaults
// shows the lock, not the empty box. The grant plays no part; it only sets the tick of a check
// box.
PermissionCell::Look PermissionCell::decide(const RoleCell& cell, bool busy)
{
    if (busy)
        return Look::busy;
    if (cell.forced)
        return Look::forced;
    if (!cell.isDefault)
        return Look::unavailable;
    return Look::checkBox;
}

PermissionCell::PermissionCell(const RoleCell& cell, bool busy, bool enabled, std::function<void()> onTap,
                               QWidget* parent)
    : Qv2Hover(parent), look_(decide(cell, busy))
{
    // The width equals that of the column titles and of the gap left for a missing cell, which
    // keeps the grid in columns.
    setFixedSize(kColumnWidth, 32);
    const auto& l10n = AppLocalizations::of(parent->locale());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    switch (look_) {
    case Look::busy: {
        auto* spinner = new Qv2Spinner(16, 2, this);
        spinner->setColor(QColor::fromRgba(brand::primary));
        row->addWidget(spinner, 0, Qt::AlignCenter);
        break;
    }
    // No child widget here: paintEvent draws the badge. The tooltip tells the reason, with one
    // text for the doctor and one shared by the other roles.
    case Look::forced:
        setToolTip(cell.role == ClinicRole::doctor ? l10n.clinicalSettingsForcedDoctor()
                                                   : l10n.clinicalSettingsForcedOther());
        break;
    case Look::unavailable:
        setToolTip(l10n.clinicalSettingsNotAvailable());
        row->addWidget(new CheckBox(false, false, enabled, 20, CheckBox::Look::unavailable, this), 0, Qt::AlignCenter);
        break;
    case Look::checkBox:
        // While a write runs elsewhere the box still shows its grant, but the cell gets no tap.
        // This is the only look that uses onTap.
        row->addWidget(new CheckBox(cell.granted, false, enabled, 20, CheckBox::Look::normal, this), 0, Qt::AlignCenter);
        if (enabled)
            setOnTap(std::move(onTap));
        // Only this look is announced as a check box with a state, since only here does the grant
        // show as a tick.
        setAccessibleRole(QAccessible::CheckBox);
        setAccessibleChecked(this, cell.granted);
        break;
    }
}

void PermissionCell::paintEvent(QPaintEvent*)
{
    // The other looks are drawn by the child added in the constructor.
    if (look_ != Look::forced)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred in the 96 by 32 cell: x runs from 48 - 11 = 37 to 59 and y from 16 - 11 = 5 to 27.
    // The lock keeps 5 clear on each side, which leaves it 12 by 12.
    const QRectF badge(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(Qv2Palette::of(this).mutedLight());
    p.drawEllipse(badge);
    paintIcon(p, QStringLiteral("lock"), badge.adjusted(5, 5, -5, -5), Qt::white);
}

PermissionGridSection::PermissionGridSection(GridKind kind, const QList<PermissionRow>& rows,
                                             const std::optional<QString>& busyKey, bool enabled, Toggle toggle,
                                             QWidget* parent)
    : QWidget(parent)
{
    const bool recording = kind == GridKind::recording;
    // The page finds its two grids by these names, so a change here must be made in its grid()
    // too.
    setObjectName(recording ? QStringLiteral("recordingGrid") : QStringLiteral("viewingGrid"));
    const auto& l10n = AppLocalizations::of(parent->locale());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(recording ? l10n.clinicalSettingsRecordingTitle() : l10n.clinicalSettingsViewingTitle(),
                                 recording ? l10n.clinicalSettingsRecordingSubtitle()
                                           : l10n.clinicalSettingsViewingSubtitle(),
                                 this);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();

    auto* header = new QHBoxLayout;
    // The free room stands where the rows have their texts, which pushes the titles over the cells
    // at the trailing end.
    header->addStretch(1);
    for (const ClinicRole role : kClinicRoles) {
        auto* title = styledLabel(clinicRoleLabel(parent->locale(), clinicRoleWireText(role)),
                                  qv2Text(parent, {.size = 12, .weight = weight::bold, .color = &Qv2Palette::muted}), card);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setFixedWidth(PermissionCell::kColumnWidth);
        header->addWidget(title, 0, Qt::AlignBottom);
    }
    body->addLayout(header);
    body->addSpacing(6);

    for (const PermissionRow& r : rows) {
        body->addWidget(thinLine(card));
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 10, 0, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = styledLabel(localizedText(parent, r.labelEn, r.labelAr),
                                  qv2Text(parent, {.size = 14, .weight = weight::semibold, .color = &Qv2Palette::heading}), card);
        label->setWordWrap(true);
        keepTextAtStartEdge(label);
        texts->addWidget(label);
        const QString description = localizedText(parent, r.descriptionEn, r.descriptionAr);
        // A description of spaces only counts as none, so it leaves no empty line under the label.
        if (!description.trimmed().isEmpty()) {
            auto* d = styledLabel(description, qv2Text(parent, {.size = 12.5, .weight = weight::medium,
                                                                .color = &Qv2Palette::muted}),
                                  card);
            d->setWordWrap(true);
            // Text the service gives may be in either language: it keeps to the start side.
            keepTextAtStartEdge(d);
            texts->addWidget(d);
        }
        line->addLayout(texts, 1);
        // Goes by the fixed roles and not by the row's cells, so each cell stands under its title
        // even if the document lists them in another order.
        for (const ClinicRole role : kClinicRoles) {
            // A role listed twice: its last cell counts.
            std::optional<RoleCell> cell;
            // For example, a doctor cell without the grant followed by one with it gives a ticked
            // box.
            for (const RoleCell& c : r.cells) {
                if (c.role == role)
                    cell = c;
            }
            if (!cell) {
                // Holds the column's place; without it the next role's cell would move under the
                // wrong title.
                line->addSpacing(PermissionCell::kColumnWidth);
                continue;
            }
            // Has to be built by the same functions as the bloc's busy key, or no cell would show
            // the spinner. With no write running busyKey is empty, and an empty optional equals no
            // key.
            const QString key = recording ? ClinicalSettingsBloc::stageCellKeyOf(r.key, role)
                                          : ClinicalSettingsBloc::collectionCellKeyOf(r.key, role);
            const QString rowKey = r.key;
            // The grant to ask for, not the present one: a ticked cell sends false. It is fixed
            // when the cell is built, so it relies on a new build after each change.
            const bool granted = !cell->granted;
            // The lambda keeps copies of the callback, the row key and the role, because it is
            // called long after the constructor's parameters and loop variables are gone.
            auto* w = new PermissionCell(*cell, busyKey == key, enabled,
                                         [toggle, rowKey, role, granted] { toggle(rowKey, role, granted); }, card);
            w->setObjectName(cellName(r.key, role));
            // A cell of the grid reads as its row and its column: the field, then the role.
            w->setAccessibleName(label->text() + QStringLiteral(", ") + clinicRoleLabel(parent->locale(), clinicRoleWireText(role)));
            line->addWidget(w, 0, Qt::AlignVCenter);
        }
        body->addLayout(line);
    }
}

// Null when the row is unknown or has no cell for the role.
PermissionCell* PermissionGridSection::cell(const QString& rowKey, ClinicRole role) const
{
    return findChild<PermissionCell*>(cellName(rowKey, role));
}

} // namespace orv::clinical_settings
