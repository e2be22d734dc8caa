/*
 * Builds the frame once in the constructor: a centred column with a header row above an empty
 * layout that bodyColumn() hands to the subclass. The title starts empty and unstyled, so a
 * subclass has to call setTitle() itself. The title's colour is looked up during that call, the
 * background's at each paint.
 */
#include "core/widgets/titled_page.h"

#include "core/theme/app_text.h"
#include "core/widgets/app_snackbar.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

TitledPage::TitledPage(int maxWidth, const QString& prefix, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 0);
    outer->addStretch(1);
    auto* column = new QWidget(this);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The 100 to 1 stretch gives the column nearly all the room until maxWidth stops it; the side
    // stretches then share the rest. With 800 in a page 1248 px wide, 200 px stay free on each
    // side.
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* back = new AppBackButton({}, true, 18, 40, column);
    back->setObjectName(prefix + QStringLiteral("Back"));
    header->addWidget(back, 0, Qt::AlignVCenter);
    title_ = new QLabel(column);
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName(prefix + QStringLiteral("Title"));
    keepSnackbarsBelow(title_);
    title_->setMinimumWidth(0);
    // Ignored keeps a long title from forcing the page wider.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title_, 1, Qt::AlignVCenter);
    col->addLayout(header);
    bodyColumn_ = new QVBoxLayout;
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    col->addLayout(bodyColumn_, 1);
}

QString TitledPage::title() const { return title_->text(); }

void TitledPage::setTitle(const QString& text)
{
    title_->setText(text);
    applyTextStyle(title_, qv2Text(this, {.size = 22, .weight = weight::extraBold,
                                          .color = Qv2Palette::of(this).heading()}));
}

void TitledPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

} // namespace orv
