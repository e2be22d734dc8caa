/*
 * Shows a back button beside the page title. The constructor builds the row and calls refresh
 * once; later locale and palette changes reach refresh through changeEvent, which sets the
 * translated text and restyles the label in place.
 */
#include "features/diagnostics/presentation/pages/header.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

namespace orv::diagnostics {

Header::Header(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* back = new AppBackButton({}, true, 18, 40, this);
    back->setObjectName(QStringLiteral("diagnosticsBack"));
    row->addWidget(back, 0, Qt::AlignVCenter);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    refresh();
}

QString Header::title() const { return title_->text(); }

// Needs title_ to exist, hence its place at the end of the constructor. The heading colour is
// looked up anew on each call, which is why a palette change has to come here too.
void Header::refresh()
{
    title_->setText(AppLocalizations::of(locale()).diagnosticsTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 22, .weight = weight::extraBold,
                                          .color = Qv2Palette::of(this).heading()}));
}

void Header::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv::diagnostics
