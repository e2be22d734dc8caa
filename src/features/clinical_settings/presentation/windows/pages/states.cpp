/*
 * Lays out a centred notice of icon tile, title and text, and offers two ready-made ones for the
 * refused and the empty case. The notice holds no state of its own: its texts are set once in the
 * constructor, and the two functions choose icon, texts and object name.
 */
#include "features/clinical_settings/presentation/windows/pages/states.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv::clinical_settings {

CenteredNotice::CenteredNotice(QString icon, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    auto* col = new QVBoxLayout(this);
    // With the stretch of 2 at the end, spare height is split one to two: of 300 spare, 100 goes
    // above and 200 below, so the column sits above the middle.
    col->addStretch(1);
    // The function is called for painting after the constructor has returned, so it holds its own
    // copy of the icon name. It also reads the palette again, while the label colours below are
    // taken once.
    auto* tile = new Qv2HoverBox([this, icon](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r), 28, pal.pillNeutral().bg);
        // Leaves 96 - 2 * 30 = 36 for the icon.
        paintIcon(p, icon, QRectF(r).adjusted(30, 30, -30, -30), pal.pillNeutral().fg);
    }, this);
    tile->setFixedSize(96, 96);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    col->addSpacing(18);
    auto* t = styledLabel(title, qv2Text(this, {.size = 20, .weight = weight::extraBold, .color = pal.heading()}), this);
    t->setObjectName(QStringLiteral("noticeTitle"));
    t->setAlignment(Qt::AlignCenter);
    col->addWidget(t, 0, Qt::AlignHCenter);
    col->addSpacing(6);
    auto* m = styledLabel(text, qv2Text(this, {.size = 14, .weight = weight::medium, .color = pal.muted()}), this);
    m->setObjectName(QStringLiteral("noticeText"));
    m->setAlignment(Qt::AlignCenter);
    m->setWordWrap(true);
    // Wrapped at its full width, so the layout gives it the height it needs.
    m->setFixedWidth(380);
    col->addWidget(m, 0, Qt::AlignHCenter);
    col->addStretch(2);
}

QWidget* forbiddenNotice(QWidget* parent)
{
    // Needs a parent that is not null, as its locale picks the language.
    const auto& l10n = AppLocalizations::of(parent->locale());
    auto* n = new CenteredNotice(QStringLiteral("lock"), l10n.clinicalSettingsForbiddenTitle(),
                                 l10n.clinicalSettingsForbiddenMessage(), parent);
    n->setObjectName(QStringLiteral("clinicalSettingsForbidden"));
    return n;
}

QWidget* emptyNotice(QWidget* parent)
{
    const auto& l10n = AppLocalizations::of(parent->locale());
    auto* n = new CenteredNotice(QStringLiteral("sliders-horizontal"), l10n.clinicalSettingsEmptyTitle(),
                                 l10n.clinicalSettingsEmptyMessage(), parent);
    n->setObjectName(QStringLiteral("clinicalSettingsEmpty"));
    return n;
}

} // namespace orv::clinical_settings
