/*
 * Shows patient files and documents for one visit or for all visits, with a filter, an add button
 * and cards for pending files. Data arrives through setInputs() and filter choices through
 * chooseFilter(); both update the state that editable(), allGroupsMode() and filterValue() read,
 * then call rebuild(), which lays out the whole list again. A rebuild moves the cards of keyed_ to
 * spare_, fileCard() and documentCard() take them back by key, and those left over are deleted.
 * The dropdown keeps its own copy of the options and reports a choice by callback, so the panel
 * alone decides what is shown.
 */
#include "features/active_visit/presentation/widgets/attachments_panel/attachments_panel.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_section_header.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// Texts follow the widget's own locale, so any text kept in a member or label must be fetched
// again when the language changes.
const AppLocalizations& attachmentsPanelTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// The full-width dashed "Add attachment" button; green on hover.
class AddAttachmentDashedButton final : public Qv2Hover {
public:
    AddAttachmentDashedButton(std::function<void()> onTap, QWidget* parent)
        : Qv2Hover(parent), label_(attachmentsPanelTexts(parent).visitAddAttachment())
    {
        setObjectName(QStringLiteral("addAttachmentButton"));
        setAccessibleName(label_);
        setOnTap(std::move(onTap));
        setTapCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        // tint_ runs from 0 at rest to 1 under the pointer and repaints at each step. With motion
        // switched off the duration is 0 instead of 150.
        tint_ = new AnimatedValue(this, 0, Motion::enabled() ? 150 : 0, QEasingCurve::OutCubic, [this](double) { update(); });
        reapplyOnLanguageChange(this, [this] {
            label_ = attachmentsPanelTexts(this).visitAddAttachment();
            setAccessibleName(label_);
            update();
        });
    }

protected:
    void hoverStateChange() override
    {
        tint_->animateTo(hovered() ? 1.0 : 0.0);
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette pal = Qv2Palette::of(this);
        const QColor green = QColor::fromRgba(brand::primary);
        const double t = tint_->value();
        // All colours blend by the same t, so outline, icon and text change together: plain at 0,
        // fully green at 1.
        const QColor ink = blendColors(pal.muted(), green, t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The fill's opacity is scaled by t too, so at rest there is none. Fully hovered it is
        // 0.06, or 0.14 while pressed.
        paintBox(p, box, 8, withOpacity(green, (pressed() ? 0.14 : 0.06) * t));
        // The dashed painter receives a size but no position, so the origin moves to the box's
        // corner first. The transform is reset afterwards because paintRow() is given widget
        // coordinates.
        p.translate(box.topLeft());
        Qv2DashedBorderPainter(blendColors(pal.searchBorder(), green, t), 8).paint(p, box.size());
        p.resetTransform();
        paintRow(p, this, QRectF(rect()),
                 {RowPiece::icon(QStringLiteral("paperclip"), 15, ink), RowPiece::gap(8),
                  RowPiece::text(label_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = ink}))});
    }

private:
    QString label_;
    AnimatedValue* tint_;
};

// One row of the filter's menu.
class FilterMenuRow final : public Qv2Hover {
public:
    FilterMenuRow(VisitFilterDropdown::Option option, bool selected, std::function<void()> onTap, QWidget* parent)
        : Qv2Hover(parent), option_(std::move(option)), selected_(selected)
    {
        setObjectName(QStringLiteral("visitFilterOption"));
        setAccessibleName(option_.title);
        setOnTap(std::move(onTap));
        setTapCursor(Qt::PointingHandCursor);
        // The taller row holds the title at 8 to 28 and the subtitle at 28 to 44, as paintEvent()
        // places them; a change to one needs the other.
        setFixedHeight(option_.subtitle.isEmpty() ? 40 : 52);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette pal = Qv2Palette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered())
            paintBox(p, QRectF(rect()).adjusted(4, 2, -4, -2), 8, pal.hover());
        const QRect inner = rect().adjusted(14, 0, -14, 0);
        const TextStyle title = qv2Text(this, {.size = 13,
                                               .weight = selected_ ? weight::semibold : weight::medium,
                                               .color = selected_ ? QColor::fromRgba(brand::primaryDark) : pal.text()});
        const Qt::Alignment side = Qt::AlignLeading | Qt::AlignVCenter;
        p.setFont(title.font(font()));
        p.setPen(title.colorOr(pal.text()));
        const QFontMetrics titleMetrics(p.font());
        if (option_.subtitle.isEmpty()) {
            // The title is centred in the full height here. With a subtitle it moves to the upper
            // band drawn below.
            p.drawText(inner, side, titleMetrics.elidedText(option_.title, Qt::ElideRight, inner.width()));
            return;
        }
        p.drawText(QRect(inner.left(), 8, inner.width(), 20), side,
                   titleMetrics.elidedText(option_.title, Qt::ElideRight, inner.width()));
        const TextStyle sub = qv2Text(this, {.size = 11, .color = &Qv2Palette::muted});
        p.setFont(sub.font(font()));
        p.setPen(pal.muted());
        p.drawText(QRect(inner.left(), 28, inner.width(), 16), side,
                   QFontMetrics(p.font()).elidedText(option_.subtitle, Qt::ElideRight, inner.width()));
    }

private:
    VisitFilterDropdown::Option option_;
    bool selected_;
};

// The pop-up frame behind the rows. It deletes itself when closed, so pointers kept to it must be
// guarded, as menu_ is. The translucent background lets the area outside the rounded corners show
// through.
class FilterMenu final : public QWidget {
public:
    explicit FilterMenu(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("visitFilterMenu"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette pal = Qv2Palette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, pal.pickerBg(), pal.border());
    }
};

} // namespace

VisitFilterDropdown::VisitFilterDropdown(std::function<void(qint64)> onSelected, QWidget* parent)
    : QWidget(parent), onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("VisitFilterDropdown"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
}

// Takes the options and the chosen value, then fits the field to the shown title: 40 high for one
// line, 56 for two. The height is worked out only here, from the width at the time of the call.
void VisitFilterDropdown::setOptions(QList<Option> options, qint64 selected)
{
    options_ = std::move(options);
    selected_ = selected;
    setAccessibleName(shownTitle());
    // Two lines of the title at most.
    const QFont f = qv2Text(this, {.size = 12.5, .weight = weight::semibold}).font(font());
    // The lower bound keeps the wrap width usable while the field is still very narrow: at a width
    // of 60 the difference would be 16, so 40 is used.
    const int lines = int(wrapTextLines(shownTitle(), f, qMax(40, width() - 44), 2).size());
    setFixedHeight(lines > 1 ? 56 : 40);
    update();
}

// A selected value that matches no option falls back to the first title, which is "All visits" in
// the list rebuild() makes. With no options the title is empty.
QString VisitFilterDropdown::shownTitle() const
{
    for (const auto& o : options_)
        if (o.value == selected_)
            return o.title;
    return options_.isEmpty() ? QString() : options_.first().title;
}

void VisitFilterDropdown::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, hovered_ ? pal.hover() : pal.card(), pal.searchBorder());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The chevron sits 10 pixels from the trailing edge and the text box leaves 34 pixels for it
    // on the same side. At a width of 300, left to right, the icon spans 274 to 290 and the text
    // 12 to 266; right to left mirrors this.
    const QRect chevron = rtl ? QRect(10, (height() - 16) / 2, 16, 16) : QRect(width() - 26, (height() - 16) / 2, 16, 16);
    paintIcon(p, icons::chevronDown(), QRectF(chevron), pal.muted());
    const QRect textBox = rect().adjusted(rtl ? 34 : 12, 0, rtl ? -12 : -34, 0);
    const TextStyle style = qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::text});
    p.setFont(style.font(font()));
    p.setPen(pal.text());
    const QStringList lines = wrapTextLines(shownTitle(), p.font(), textBox.width(), 2);
    p.drawText(textBox, Qt::AlignLeading | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
}

void VisitFilterDropdown::mouseReleaseEvent(QMouseEvent* e)
{
    // A release outside the field does nothing, so a press can be cancelled by dragging away.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        openMenu();
}

void VisitFilterDropdown::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void VisitFilterDropdown::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

// Builds a fresh menu from options_ at each call, closing a former one first, and returns it
// already shown. The menu owns its rows and layout.
QWidget* VisitFilterDropdown::openMenu()
{
    if (menu_)
        menu_->close();
    auto* menu = new FilterMenu(this);
    // A pop-up is a window, and Qt windows do not inherit direction or locale from their parent.
    // Both are copied before the rows are made.
    menu->setLayoutDirection(layoutDirection());
    menu->setLocale(locale());
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    for (const auto& option : options_) {
        // The value is copied because onSelected_ leads to setOptions(), which replaces options_.
        // The guard covers a menu that is already gone when the callback runs. The menu is closed
        // before the choice is reported.
        const qint64 value = option.value;
        QPointer<QWidget> guard(menu);
        column->addWidget(new FilterMenuRow(option, option.value == selected_,
                                            [this, value, guard] {
                                                if (guard)
                                                    guard->close();
                                                if (onSelected_)
                                                    onSelected_(value);
                                            },
                                            menu));
    }
    // The menu follows the field's width within limits: a field of 200 gives 240, one of 400 gives
    // 340.
    const int w = std::clamp(width(), 240, 340);
    menu->setFixedWidth(w);
    // Called once the width is fixed, so that it settles the height: a 40 row and a 52 row with
    // the two 6-pixel margins give 104.
    menu->adjustSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left, the menu's right edge meets the field's: with a field of 400 and a menu of
    // 340 it starts at 60, and with a field of 200 and a menu of 240 at -40.
    const QPoint anchor = mapToGlobal(QPoint(rtl ? width() - w : 0, height() + 4));
    menu->move(anchor);
    menu->show();
    menu_ = menu;
    return menu;
}

// filterVisitId_ reads from inputs_, not from the moved-from parameter. This relies on inputs_
// being declared before it in the class.
AttachmentsPanel::AttachmentsPanel(AttachmentsPanelInputs inputs, AttachmentsPanelServices services, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), services_(std::move(services)), filterVisitId_(inputs_.selectedVisitId)
{
    setObjectName(QStringLiteral("AttachmentsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    header_ = new Qv2SectionHeader(QColor::fromRgba(brand::primary), attachmentsPanelTexts(parent).visitAttachmentsTitle().toUpper(),
                                   std::nullopt, 0, nullptr, this);
    column->addWidget(header_);
    filter_ = new VisitFilterDropdown([this](qint64 value) { chooseFilter(value); }, this);
    column->addWidget(filter_);
    // inputs_.add is looked up at the tap, so an action replaced by setInputs() takes effect
    // without making the button anew.
    add_ = new AddAttachmentDashedButton([this] {
        if (inputs_.add)
            inputs_.add();
    }, this);
    column->addWidget(add_);
    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    column->addLayout(list_);
    column->addStretch(1);
    rebuild();
    reapplyOnLanguageChange(this, [this] {
        header_->labelWidget()->setText(attachmentsPanelTexts(this).visitAttachmentsTitle().toUpper());
        rebuild();
    });
}

void AttachmentsPanel::setInputs(AttachmentsPanelInputs inputs)
{
    // Compared before inputs_ is overwritten. Only a changed selection resets the filter: with
    // visit 7 selected and 3 chosen in the filter, new data for 7 keeps 3, while selecting 9
    // switches the filter to 9.
    if (inputs.selectedVisitId != inputs_.selectedVisitId) {
        showAll_ = false;
        filterVisitId_ = inputs.selectedVisitId;
    }
    inputs_ = std::move(inputs);
    rebuild();
}

// Choosing all visits leaves filterVisitId_ as it was; showAll_ takes precedence over it until a
// visit is chosen.
void AttachmentsPanel::chooseFilter(qint64 value)
{
    if (value == kAllVisits) {
        showAll_ = true;
    } else {
        showAll_ = false;
        filterVisitId_ = value;
    }
    rebuild();
}

// True only when the current visit is both selected and filtered and an add action exists. It
// governs the add button, the pending cards and the delete actions. currentVisitId is tested for a
// value first because two empty optionals compare equal.
bool AttachmentsPanel::editable() const
{
    return !showAll_ && inputs_.currentVisitId && inputs_.selectedVisitId == inputs_.currentVisitId
        && filterVisitId_ == inputs_.currentVisitId && static_cast<bool>(inputs_.add);
}

// Having no visits also counts as this mode, so that unassigned documents are still listed when
// there is no visit to filter by.
bool AttachmentsPanel::allGroupsMode() const { return showAll_ || inputs_.visits.isEmpty(); }

qint64 AttachmentsPanel::filterValue() const { return showAll_ || !filterVisitId_ ? kAllVisits : *filterVisitId_; }

QList<VisitAttachment> AttachmentsPanel::attachmentsOf(const Visit& visit) const
{
    return inputs_.currentVisitId == visit.id ? inputs_.currentFiles : visit.attachments;
}

std::optional<Visit> AttachmentsPanel::visitById(std::optional<qint64> id) const
{
    if (!id)
        return std::nullopt;
    for (const auto& v : inputs_.visits)
        if (v.id == *id)
            return v;
    return std::nullopt;
}

// Sorts a copy, leaving the order in inputs_ alone. The stable sort keeps visits with equal
// creation times in their given order.
QList<Visit> AttachmentsPanel::visitsNewestFirst() const
{
    QList<Visit> out = inputs_.visits;
    std::stable_sort(out.begin(), out.end(), [](const Visit& a, const Visit& b) { return a.createdAt > b.createdAt; });
    return out;
}

// The current visit's label wins over its own title, and a title of blanks alone counts as
// missing.
QString AttachmentsPanel::visitTitle(const Visit& visit) const
{
    if (inputs_.currentVisitId == visit.id)
        return attachmentsPanelTexts(this).visitCurrentVisitTitle();
    const QString title = visit.title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        return title;
    return attachmentDateText(visit.createdAt, locale());
}

// The number for the header. Over all visits it adds all documents and each visit's files. For one
// visit with 2 files, 1 document and 1 pending file it gives 4 while editable and 3 otherwise.
int AttachmentsPanel::count() const
{
    const PatientDocumentGrouping grouping = groupPatientDocuments(inputs_.documents, inputs_.visits);
    if (allGroupsMode()) {
        qsizetype n = inputs_.documents.size();
        for (const auto& v : inputs_.visits)
            n += attachmentsOf(v).size();
        return int(n);
    }
    qsizetype n = 0;
    if (const auto visit = visitById(filterVisitId_)) {
        n += grouping.byVisit.value(visit->id).size();
        n += attachmentsOf(*visit).size();
    }
    if (editable())
        n += inputs_.pending.size();
    return int(n);
}

// Reads the order from the layout itself and leaves out the spacers that place() adds, which it
// knows by their object name.
QList<QWidget*> AttachmentsPanel::listed() const
{
    QList<QWidget*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget(); w && w->objectName() != QLatin1String("attachmentGap"))
            out << w;
    return out;
}

QList<PendingAttachmentCard*> AttachmentsPanel::pendingCards() const
{
    QList<PendingAttachmentCard*> out;
    for (QWidget* w : listed())
        if (auto* card = qobject_cast<PendingAttachmentCard*>(w))
            out << card;
    return out;
}

// Appends a widget to the list, with an 8-pixel spacer when asked. The spacer is a named widget
// rather than layout spacing, so headers can go without one, listed() can skip it, and rebuild()
// clears it with the rest.
void AttachmentsPanel::place(QWidget* w, bool gap)
{
    list_->addWidget(w);
    w->show();
    if (gap) {
        auto* space = new QWidget(this);
        space->setObjectName(QStringLiteral("attachmentGap"));
        space->setFixedHeight(8);
        list_->addWidget(space);
    }
}

QWidget* AttachmentsPanel::groupHeader(const QString& title, const QString& second)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("attachmentGroupHeader"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 6);
    column->setSpacing(1);
    auto* main = new ElidedLabel(title, box);
    main->setObjectName(QStringLiteral("groupTitle"));
    applyTextStyle(main, qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = &Qv2Palette::heading}));
    column->addWidget(main);
    if (!second.isEmpty()) {
        auto* sub = styledLabel(second, qv2Text(this, {.size = 11, .color = &Qv2Palette::muted}), box);
        sub->setObjectName(QStringLiteral("groupSubtitle"));
        sub->setTextFormat(Qt::PlainText);
        keepTextAtStartEdge(sub);
        column->addWidget(sub);
    }
    return box;
}

// Makes or reuses the card for a stored file. The key must be unique within one rebuild, since
// keyed_ holds one card per key. "7" and "all-7" differ, so the card of a single visit is not
// carried over to the list of all visits.
AttachmentCard* AttachmentsPanel::fileCard(const QString& key, const VisitAttachment& file, qint64 visitId,
                                           bool canDelete)
{
    const qint64 id = file.id;
    StoredAttachmentSource source{file.fileName, file.mimeType, file.createdAt, {}, {}};
    // The callbacks capture copies of the action and the ids, not the panel, so they stay valid
    // after setInputs() replaces inputs_. An absent action leaves the source's callback empty.
    if (auto resolve = inputs_.resolve)
        source.resolve = [resolve, visitId, id] { return resolve(visitId, id); };
    if (canDelete && inputs_.remove) {
        auto remove = inputs_.remove;
        source.remove = [remove, visitId, id] { return remove(visitId, id); };
    }
    // Taking the card out of spare_ is what saves it from deletion at the end of rebuild(); a
    // missing key yields null and a new card is made. A reused card gets the new source, so its
    // delete action follows the current mode.
    AttachmentCard* card = spare_.take(key);
    if (card)
        card->setSource(std::move(source));
    else
        card = new AttachmentCard(std::move(source), services_.cards, this);
    card->setObjectName(QStringLiteral("AttachmentCard"));
    card->setProperty("cardKey", key);
    keyed_.insert(key, card);
    return card;
}

// Works like fileCard(), but resolves and deletes by uuid through services_. The "pdoc-" prefix
// keeps document ids apart from file ids, and being the same in both modes it lets the card
// survive a filter change.
AttachmentCard* AttachmentsPanel::documentCard(const PatientAttachment& doc, bool canDelete)
{
    const QString key = QStringLiteral("pdoc-") + QString::number(doc.id);
    const QString uuid = doc.uuid;
    StoredAttachmentSource source{doc.fileName, doc.mimeType.value_or(QString()), doc.createdAt, {}, {}};
    if (auto resolve = services_.resolveDocument)
        source.resolve = [resolve, uuid] { return resolve(uuid); };
    if (canDelete && services_.deleteDocument) {
        auto remove = services_.deleteDocument;
        source.remove = [remove, uuid] { return remove(uuid); };
    }
    AttachmentCard* card = spare_.take(key);
    if (card)
        card->setSource(std::move(source));
    else
        card = new AttachmentCard(std::move(source), services_.cards, this);
    card->setObjectName(QStringLiteral("PatientDocumentCard"));
    card->setProperty("cardKey", key);
    keyed_.insert(key, card);
    return card;
}

void AttachmentsPanel::rebuild()
{
    // Keyed cards wait to be taken again; everything else goes.
    spare_ = keyed_;
    keyed_.clear();
    // takeAt() hands over only the layout item, so the widget has to be dealt with separately.
    // Widgets are hidden at once and deleted later, which keeps them alive if the rebuild was
    // started from one of their own callbacks.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            if (!qobject_cast<AttachmentCard*>(w)) {
                w->hide();
                w->deleteLater();
            }
        }
        delete item;
    }

    const auto& l = attachmentsPanelTexts(this);
    const PatientDocumentGrouping grouping = groupPatientDocuments(inputs_.documents, inputs_.visits);
    const QList<Visit> visits = visitsNewestFirst();
    const bool canEdit = editable();

    const int n = count();
    header_->setCount(n > 0 ? std::optional(Qv2SectionHeader::Count{n, &Qv2Palette::neutralChip}) : std::nullopt);

    filter_->setVisible(!inputs_.visits.isEmpty());
    if (!inputs_.visits.isEmpty()) {
        // "All visits" goes first because shownTitle() falls back to the first option.
        QList<VisitFilterDropdown::Option> options{{l.visitAllVisits(), kAllVisits, QString()}};
        for (const auto& v : visits) {
            const bool titled = !v.title.value_or(QString()).trimmed().isEmpty();
            const bool current = inputs_.currentVisitId == v.id;
            // The date is a second line only where the title does not already show it: an untitled
            // visit has the date as its title, and the current visit has none.
            options.append({visitTitle(v), v.id, !current && titled ? attachmentDateText(v.createdAt, locale()) : QString()});
        }
        filter_->setOptions(options, filterValue());
    }
    add_->setVisible(canEdit);

    bool any = false;
    // Adds the documents under their own header, or nothing for an empty list. It also sets any,
    // which keeps the empty note away.
    const auto documentsUnder = [&](const QList<PatientAttachment>& docs, bool canDelete) {
        if (docs.isEmpty())
            return;
        place(groupHeader(l.visitPatientDocuments(), QString()), false);
        for (const auto& doc : docs)
            place(documentCard(doc, canDelete), true);
        any = true;
    };

    // Over all visits, unassigned documents come first, then each visit from newest to oldest.
    // Nothing can be deleted from here.
    if (allGroupsMode()) {
        documentsUnder(grouping.unassigned, false);
        for (const auto& v : visits) {
            const QList<VisitAttachment> files = attachmentsOf(v);
            const QList<PatientAttachment> docs = grouping.byVisit.value(v.id);
            // A visit with neither files nor documents gets no header.
            if (files.isEmpty() && docs.isEmpty())
                continue;
            const bool titled = !v.title.value_or(QString()).trimmed().isEmpty();
            const bool current = inputs_.currentVisitId == v.id;
            place(groupHeader(visitTitle(v), !current && titled ? attachmentDateText(v.createdAt, locale()) : QString()), false);
            for (const auto& file : files)
                place(fileCard(QStringLiteral("all-") + QString::number(file.id), file, v.id, false), true);
            any = any || !files.isEmpty();
            documentsUnder(docs, false);
        }
    } else {
        // The filtered visit may be missing from the data. Both lists are then empty, so the loop
        // below, which dereferences visit, does not run.
        const auto visit = visitById(filterVisitId_);
        const QList<VisitAttachment> files = visit ? attachmentsOf(*visit) : QList<VisitAttachment>{};
        const QList<PatientAttachment> docs = visit ? grouping.byVisit.value(visit->id) : QList<PatientAttachment>{};
        const bool showPending = canEdit && !inputs_.pending.isEmpty();
        for (const auto& file : files)
            place(fileCard(QString::number(file.id), file, visit->id, canEdit), true);
        any = !files.isEmpty();
        if (showPending) {
            // Pending cards are not keyed and are made anew on each rebuild, so they must not hold
            // state that has to last.
            for (const auto& p : inputs_.pending)
                place(new PendingAttachmentCard(p, inputs_.removePending, inputs_.retry, services_.cards.viewer, this), true);
            any = true;
        }
        documentsUnder(docs, canEdit);
    }
    if (!any) {
        auto* empty = styledLabel(l.visitNoAttachments(), qv2Text(this, {.size = 12, .color = &Qv2Palette::mutedLight}), this);
        empty->setObjectName(QStringLiteral("EmptyAttachments"));
        empty->setTextFormat(Qt::PlainText);
        place(empty, false);
    }
    // Cards still here belong to keys that were not listed this time. spare_ is emptied afterwards
    // so that it keeps no pointers to them.
    for (AttachmentCard* gone : std::as_const(spare_)) {
        gone->hide();
        gone->deleteLater();
    }
    spare_.clear();
}

void AttachmentsPanel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // list_ is the last of the widgets and layouts rebuild() needs to be created, so testing it
    // covers changes that arrive during construction. Dates and titles are formatted by locale and
    // have to be made again.
    if (list_ && (e->type() == QEvent::LocaleChange || e->type() == QEvent::LayoutDirectionChange))
        rebuild();
}

} // namespace orv
