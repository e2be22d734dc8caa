/*
 * Draws the notes of a visit and turns typing, saving and deleting into events for the bloc.
 * VisitNotesTab shows either one past visit, read from the visits it was given, or a live section
 * followed by the other visits' notes. The live section is chosen from the bloc's state on each
 * change, and its widget is replaced when the kind of section or the note's key changes. Finished
 * actions show a message and are then reset. Widgets set their texts and styles again when
 * palette, language or direction changes.
 */
#include "features/visit_notes/presentation/widgets/visit_notes_tab.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/visit_draft_registry.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

const QString kBin = QStringLiteral("trash-2|trash");
const QString kNotes = QStringLiteral("notebook-pen|notepad-text|file-text");

// The changes after which colours, translated texts or alignment may be stale. Widgets that do not
// derive from Restyled use it too.
bool restyles(const QEvent* e)
{
    return e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange
        || e->type() == QEvent::LayoutDirectionChange;
}

const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

QColor accent() { return QColor::fromRgba(brand::primary); }

// Sets its texts and styles again when the look or the language changes.
class Restyled : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Subclasses call this themselves at the end of their constructors, once their labels exist.
    // The base constructor could not do it, because a virtual call there does not reach the
    // subclass.
    virtual void restyle() = 0;
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (restyles(e))
            restyle();
    }
};

// A title line, an optional second line and an underline; the accented form
// ("This visit") has a green dot, a heavier title and a green underline.
class NotesSectionHeader : public Restyled {
public:
    // Title and subtitle come as functions, so a date or a translated text is produced afresh in
    // the new language. The subtitle function may be empty.
    NotesSectionHeader(std::function<QString()> title, std::function<QString()> subtitle, bool accented,
                       QWidget* parent)
        : Restyled(parent), title_(std::move(title)), subtitle_(std::move(subtitle)), accented_(accented)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(2);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        dot_ = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(accent());
            p.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        }, this);
        dot_->setFixedSize(7, 7);
        // The dot always exists; hidden, it takes no room in the row, so a plain title begins at
        // the edge.
        dot_->setVisible(accented_);
        row->addWidget(dot_, 0, Qt::AlignVCenter);
        // A visit's title and date are data: at the page's start edge, read
        // in their own script, each on one line cut with an ellipsis.
        main_ = elidedLabel(QString(), {}, this);
        main_->setObjectName(QStringLiteral("sectionTitle"));
        row->addWidget(main_, 1);
        column->addLayout(row);
        second_ = elidedLabel(QString(), {}, this);
        column->addWidget(second_);
        restyle();
    }
    QLabel* titleLabel() const { return main_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Qv2Palette pal = Qv2Palette::of(this);
        // The line sits at the very bottom, inside the layout's 8 pixel margin. At a height of 40
        // the accented one covers 38 to 40 and the plain one 39 to 40.
        const double h = accented_ ? 2.0 : 1.0;
        p.fillRect(QRectF(0, height() - h, width(), h), accented_ ? accent() : pal.divider());
    }

private:
    void restyle() override
    {
        applyTextStyle(main_, qv2Text(this, {.size = 14, .weight = accented_ ? weight::extraBold : weight::bold,
                                             .color = &Qv2Palette::heading}));
        applyTextStyle(second_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}));
        main_->setFullText(title_());
        // Calling an empty std::function throws, hence the test. An empty second line is hidden so
        // that it leaves no gap.
        const QString second = subtitle_ ? subtitle_() : QString();
        second_->setVisible(!second.isEmpty());
        second_->setFullText(second);
    }

    std::function<QString()> title_;
    std::function<QString()> subtitle_;
    bool accented_;
    QWidget* dot_;
    ElidedLabel* main_;
    ElidedLabel* second_;
};

class NotesEmptyState : public Restyled {
public:
    // The message is a function of the localizations and not a string, so restyle() can ask for it
    // again in another language.
    NotesEmptyState(std::function<QString(const AppLocalizations&)> message, QWidget* parent)
        : Restyled(parent), message_(std::move(message))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 28, 16, 28);
        column->setSpacing(8);
        icon_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
            const Qv2Palette pal = Qv2Palette::of(this);
            // Half the width as radius makes a circle: 44 gives 22. The 11 pixel inset then leaves
            // a 22 pixel icon.
            paintBox(p, r, r.width() / 2.0, pal.noteChipBg());
            paintIcon(p, kNotes, QRectF(r).adjusted(11, 11, -11, -11), pal.muted());
        }, this);
        icon_->setFixedSize(44, 44);
        column->addWidget(icon_, 0, Qt::AlignHCenter);
        title_ = new QLabel(this);
        title_->setAlignment(Qt::AlignCenter);
        column->addWidget(title_);
        text_ = new QLabel(this);
        text_->setAlignment(Qt::AlignCenter);
        text_->setWordWrap(true);
        column->addWidget(text_);
        restyle();
    }
    QLabel* messageLabel() const { return text_; }

private:
    void restyle() override
    {
        title_->setText(texts(this).visitNotesEmptyTitle());
        text_->setText(message_(texts(this)));
        applyTextStyle(title_, qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = &Qv2Palette::heading}));
        applyTextStyle(text_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}));
        // The icon reads its colours while painting, so a repaint is enough.
        icon_->update();
    }

    std::function<QString(const AppLocalizations&)> message_;
    QWidget* icon_;
    QLabel* title_;
    QLabel* text_;
};

class NotesLoadError : public Restyled {
public:
    NotesLoadError(std::function<void()> onRetry, QWidget* parent) : Restyled(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 24, 16, 24);
        column->setSpacing(12);
        title_ = new QLabel(this);
        title_->setAlignment(Qt::AlignCenter);
        column->addWidget(title_);
        // The label starts empty; restyle() fills it in before the constructor ends.
        retry_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, std::move(onRetry), this);
        column->addWidget(retry_, 0, Qt::AlignHCenter);
        restyle();
    }
    Qv2RowButton* retryButton() const { return retry_; }

private:
    void restyle() override
    {
        title_->setText(texts(this).visitNotesLoadError());
        applyTextStyle(title_, qv2Text(this, {.size = 14, .weight = weight::semibold,
                                              .color = Qv2Palette::of(this).text()}));
        retry_->setLabel(texts(this).visitNotesRetry());
    }

    QLabel* title_;
    Qv2RowButton* retry_;
};

// The current note when it cannot be edited here: the card, and for a
// writer the line saying another doctor wrote it. Only the author edits or
// deletes a note, so neither is offered here.
class ReadOnlyCurrentNote : public Restyled {
public:
    ReadOnlyCurrentNote(const VisitNote& note, bool otherAuthor, QWidget* parent) : Restyled(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(new VisitNoteCard(note, this));
        // Without the author line there is nothing to style here: the card restyles itself, and
        // author_ stays null.
        if (!otherAuthor)
            return;
        author_ = new QLabel(this);
        author_->setWordWrap(true);
        column->addWidget(author_);
        restyle();
    }
    QLabel* authorLine() const { return author_; }

private:
    void restyle() override
    {
        // Change events also arrive when there is no author line.
        if (!author_)
            return;
        author_->setText(texts(this).visitNotesOtherAuthor());
        applyTextStyle(author_, qv2Text(this, {.size = 12.5, .weight = weight::medium,
                                               .color = Qv2Palette::of(this).muted()}));
    }

    QLabel* author_ = nullptr;
};

QString localTime(const QDateTime& time, const QLocale& locale, QStringView pattern)
{
    // Service times are UTC: a clinic reads them on its own clock.
    return DateTimeLocalization::toLocalized(time, locale, pattern);
}

} // namespace

// ---- VisitNoteCard

VisitNoteCard::VisitNoteCard(VisitNote note, QWidget* parent) : QWidget(parent), note_(std::move(note))
{
    setObjectName(QStringLiteral("VisitNoteCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);
    body_ = new QLabel(this);
    // A note is shown exactly as typed. Left to guess the format, QLabel could render a body that
    // looks like markup as rich text.
    body_->setTextFormat(Qt::PlainText);
    body_->setWordWrap(true);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body_->setText(note_.body);
    keepTextAtStartEdge(body_);
    column->addWidget(body_);
    footer_ = new QLabel(this);
    column->addWidget(footer_);
    restyle();
}

QString VisitNoteCard::footerText(const VisitNote& note, const QLocale& locale)
{
    return AppLocalizations::of(locale).visitNotesUpdated(localTime(note.lastUpdated, locale, u"d MMM • HH:mm"));
}

void VisitNoteCard::restyle()
{
    applyTextStyle(body_, qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::text, .height = 1.5}));
    // The footer holds a localized date, so its text is set again here. The body is data and needs
    // a new style only.
    footer_->setText(footerText(note_, locale()));
    applyTextStyle(footer_, qv2Text(this, {.size = 11.5, .weight = weight::medium, .color = &Qv2Palette::mutedLight}));
    update();
}

void VisitNoteCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    paintBox(p, rect(), 12, pal.compCardBg(), pal.compCardBorder());
}

void VisitNoteCard::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (restyles(e))
        restyle();
}

// ---- VisitNoteDeleteButton

VisitNoteDeleteButton::VisitNoteDeleteButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Pill red = Qv2Palette::of(this).pillRed();
        // busy_ is read on every paint, so setBusy() has no more to do for the look than ask for a
        // repaint.
        if (busy_)
            p.setOpacity(0.4);
        if (hovered && !busy_)
            paintBox(p, r, 10, red.bg);
        paintIcon(p, kBin, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), red.fg);
    }, this);
    button_->setObjectName(QStringLiteral("deleteNote"));
    // The label is a function that reads the button's own locale when called, so it follows a
    // change of language.
    labelIcon(button_, [c = button_] { return AppLocalizations::of(c->locale()).deleteTooltip(); });
    button_->setFixedSize(38, 38);
    button_->setOnTap(onTap_);
    layout->addWidget(button_);
}

void VisitNoteDeleteButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    // An empty function takes the tap away while busy; onTap_ keeps the original to put back
    // afterwards.
    button_->setOnTap(busy ? std::function<void()>() : onTap_);
    button_->update();
}

// ---- VisitNoteEditor

VisitNoteEditor::VisitNoteEditor(VisitNotesBloc& bloc, std::optional<VisitNote> note, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), note_(std::move(note)), draft_(new VisitDraftReporter(this, VisitDraftSlot::note))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The theme draws the box: the neutral border, the accent one with the focus.
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("noteText"));
    // Pasted formatting is dropped, so the plain text that is compared and saved is the whole
    // content.
    text_->setAcceptRichText(false);
    keepTextAtStartEdge(text_);
    // fitHeight() makes the box as tall as its text, so it has nothing to scroll itself.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Filled before textChanged is connected. That handler calls refresh(), which needs the count,
    // the save button and the spinner created further down.
    text_->setPlainText(note_ ? note_->body : QString());
    column->addWidget(text_);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    count_ = new QLabel(this);
    // The count opens with a left-to-right mark around its digits: told
    // nothing, Qt would set it at the left of an Arabic row.
    keepTextAtStartEdge(count_);
    row->addWidget(count_, 1);
    // Decided once, at construction. An editor for a new note never gains the button; after a
    // create the tab's key changes from "new" to the note's id, and a new editor is built with it.
    if (note_) {
        delete_ = new VisitNoteDeleteButton([this] { Q_EMIT deleteRequested(); }, this);
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    }
    save_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const bool enabled = canSave();
        // While saving, the button keeps its full colour and shows the spinner in place of the
        // label; it is dimmed just when there is nothing to save.
        if (!enabled && !saving_)
            p.setOpacity(0.4);
        paintBox(p, r, 10, QColor::fromRgba(hovered && enabled ? brand::primaryDark : brand::primary));
        if (!saving_)
            paintRow(p, save_, r, {RowPiece::text(texts(this).visitNotesSave(),
                                                  qv2Text(this, {.size = 13.5, .weight = weight::bold,
                                                                 .color = QColor(Qt::white)}))});
    }, this);
    save_->setObjectName(QStringLiteral("saveNote"));
    // A child of the button outside any layout, so refresh() places it by hand.
    spinner_ = new Qv2Spinner(16, 2, save_);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    row->addWidget(save_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    connect(text_, &QTextEdit::textChanged, this, &VisitNoteEditor::textChanged);
    // A new width rewraps the text and changes the document's size without a text change, so the
    // height follows this signal.
    connect(text_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    refresh();
    // refresh() fits the height just when it changes the font, so the first fit is asked for here
    // as well.
    fitHeight();
    draft_->reportDraft(isDirty());
}

// Both sides are trimmed: with "abc" saved, typing "abc " is no change. Without a note, any text
// other than blanks counts as a draft.
bool VisitNoteEditor::isDirty() const
{
    const QString saved = note_ ? note_->body.trimmed() : QString();
    return text_->toPlainText().trimmed() != saved;
}

bool VisitNoteEditor::canSave() const
{
    // Clearing a saved note makes it dirty but not savable, because an empty body is never sent.
    return !text_->toPlainText().trimmed().isEmpty() && isDirty() && !saving_;
}

void VisitNoteEditor::save()
{
    if (!canSave())
        return;
    const QString body = text_->toPlainText().trimmed();
    // The edit event carries no id; the bloc applies it to the note it holds.
    if (note_)
        bloc_->add(VisitNotesEdited{body});
    else
        bloc_->add(VisitNotesCreated{body});
    text_->clearFocus();
}

// Takes over the newly saved note without touching the text box, so words typed while the request
// ran are kept. If the answer holds exactly what is in the box, the editor is clean again.
void VisitNoteEditor::setNote(std::optional<VisitNote> note)
{
    // Compared before the move below, which would leave nothing to compare with.
    const bool bodyChanged = (note ? note->body : QString()) != (note_ ? note_->body : QString());
    note_ = std::move(note);
    // The text is unchanged here, so the draft state can differ just when the saved body does.
    if (bodyChanged)
        draft_->reportDraft(isDirty());
    refresh();
}

void VisitNoteEditor::setSaving(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    // Updates the delete button, the save tap and the spinner together, since they depend on
    // saving_.
    refresh();
}

void VisitNoteEditor::textChanged()
{
    draft_->reportDraft(isDirty());
    refresh();
}

void VisitNoteEditor::fitHeight()
{
    // At least seven lines, growing with the text; the tab scrolls.
    const QFontMetricsF metrics(text_->font());
    // With a line spacing of 20 and a margin of 4 this is 20 * 7 + 8 = 148. A frame of 1 adds 2 +
    // 14 = 16, so a short note gets 164, and a text 200 high gets 216.
    const double lines = std::ceil(metrics.lineSpacing() * 7 + text_->document()->documentMargin() * 2);
    const double content = std::ceil(text_->document()->size().height());
    // The theme's border and padding around the text.
    const int chrome = text_->frameWidth() * 2 + 14;
    text_->setFixedHeight(int(std::max(lines, content)) + chrome);
}

// Brings everything that depends on text, saving state, palette or language up to date. It runs on
// each keystroke, so it must not change the text itself.
void VisitNoteEditor::refresh()
{
    const Qv2Palette p = Qv2Palette::of(this);
    const AppLocalizations& l10n = texts(this);
    TextStyle style = qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::text, .height = 1.5});
    // The font is set just when it differs, which spares a new layout on every keystroke. The
    // minimum height depends on the line spacing, so it is fitted again.
    if (text_->font() != style.font(font())) {
        text_->setFont(style.font(font()));
        fitHeight();
    }
    // A copy of the box's own palette with one role changed, so its other colours survive.
    QPalette textPalette = text_->palette();
    textPalette.setColor(QPalette::PlaceholderText, p.mutedLight());
    text_->setPalette(textPalette);
    text_->setPlaceholderText(l10n.visitNotesHint());
    // Counts what would be sent: "  ab " gives 2. QString counts UTF-16 units, so a character
    // outside the basic plane, such as most emoji, counts as 2.
    const qint64 length = text_->toPlainText().trimmed().size();
    count_->setText(l10n.visitNotesCharacters(NumLocalization::toLocalized(length, locale())));
    applyTextStyle(count_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}));
    if (delete_)
        delete_->setBusy(saving_);

    const QSizeF label = measureRow(this, {RowPiece::text(l10n.visitNotesSave(),
                                                          qv2Text(this, {.size = 13.5, .weight = weight::bold}))});
    // The button follows the translated label with a floor of 84: a label 40 wide gives 76 and so
    // 84, one of 60.2 gives 61 + 36 = 97.
    save_->setFixedSize(std::max(84, int(std::ceil(label.width())) + 36), 38);
    // The tap exists just while saving is possible, so this has to run after each change that
    // canSave() depends on.
    save_->setOnTap(canSave() ? std::function<void()>([this] { save(); }) : std::function<void()>());
    save_->setCursor(canSave() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Comes after setFixedSize because it reads the new size. A button of 84 by 38 puts the 16
    // pixel spinner at 34, 11.
    spinner_->move((save_->width() - 16) / 2, (save_->height() - 16) / 2);
    spinner_->setVisible(saving_);
    save_->update();
}

void VisitNoteEditor::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The text styles are built on the editor's own font, so a font change needs the same work.
    if (restyles(e) || e->type() == QEvent::FontChange)
        refresh();
}

// ---- DeleteNoteDialog

DeleteNoteDialog::DeleteNoteDialog(QWidget* parent) : QWidget(parent)
{
    markModalCard(this, {.border = true});
    setObjectName(QStringLiteral("DeleteNoteDialog"));
    setMaximumWidth(380);
    // Leaves 48 pixels of the window free where it is narrow: a window 360 wide gives 312, one of
    // 800 gives 380. Without a parent the full 380 is used.
    setMinimumWidth(qMin(380, parent ? parent->window()->width() - 48 : 380));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 22);
    column->setSpacing(0);
    auto* badge = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Pill red = Qv2Palette::of(this).pillRed();
        paintBox(p, r, r.width() / 2.0, red.bg);
        paintIcon(p, kBin, QRectF(r).adjusted(13, 13, -13, -13), red.fg);
    }, this);
    badge->setFixedSize(48, 48);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    column->addSpacing(6);
    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
    column->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Both buttons draw their labels in the paint function, from the current language and palette,
    // so refresh() just repaints them.
    cancel_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, r, 10, hovered ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder());
        paintRow(p, cancel_, r, {RowPiece::text(texts(this).visitNotesCancel(),
                                                qv2Text(this, {.size = 13.5, .weight = weight::semibold,
                                                               .color = &Qv2Palette::btnText}))});
    }, this);
    cancel_->setOnTap([this] { answer(false); });
    confirm_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const QColor strong = Qv2Palette::of(this).pillRed().fg;
        paintBox(p, r, 10, hovered ? strong.darker(112) : strong);
        paintRow(p, confirm_, r, {RowPiece::text(texts(this).visitNotesDelete(),
                                                 qv2Text(this, {.size = 13.5, .weight = weight::bold,
                                                                .color = QColor(Qt::white)}))});
    }, this);
    confirm_->setOnTap([this] { answer(true); });
    for (auto* b : {cancel_, confirm_}) {
        b->setFixedHeight(42);
        // Expanding, with equal stretch, lets the two buttons share the row evenly whatever the
        // length of their labels.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b, 1);
    }
    column->addLayout(buttons);
    refresh();
}

QWidget* DeleteNoteDialog::barrier() const { return ResponsiveModal::of(this); }

void DeleteNoteDialog::answer(bool confirmed)
{
    // Outside a modal there is nobody to answer, and the tap does nothing.
    if (auto* modal = ResponsiveModal::of(this))
        modal->finish(confirmed);
}

void DeleteNoteDialog::refresh()
{
    const AppLocalizations& l10n = texts(this);
    title_->setText(l10n.visitNotesDeleteTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    message_->setText(l10n.visitNotesDeleteMessage());
    applyTextStyle(message_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.5}));
    cancel_->update();
    confirm_->update();
    // New texts can change the size the card needs, so the layout around it is told.
    updateGeometry();
}

void DeleteNoteDialog::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (restyles(e))
        refresh();
}

QCoro::Task<bool> showDeleteNoteDialog(QWidget* context)
{
    // The dialog is built by the callback with the modal's host as its parent; 380 is the same
    // width the dialog sets as its maximum.
    auto asking = askCardQuestion(context, [](QWidget* host) -> QWidget* { return new DeleteNoteDialog(host); }, 380);
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

// ---- VisitNotesTab

VisitNotesTab::VisitNotesTab(VisitNotesBloc& bloc, QList<Visit> visits, std::optional<qint64> currentVisitId,
                             std::optional<qint64> pastVisitId, bool readOnly, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), visits_(std::move(visits)), currentVisitId_(currentVisitId),
      pastVisitId_(pastVisitId), readOnly_(readOnly), lastActionStatus_(bloc.state().actionStatus)
{
    setObjectName(QStringLiteral("VisitNotesTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so long notes wrap and no sideways scrolling is
    // needed.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(12);
    // The choice is made once, at construction. In the past form sectionSlot_ is never created,
    // and showSection() returns early on later states.
    if (pastVisitId_)
        buildPast(column);
    else
        buildLive(column);
    // Takes up the spare height, so short content stays at the top.
    column->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);

    // Connected after the build, which has already shown the section for the current state.
    connect(bloc_, &StateHolderBase::stateChanged, this, &VisitNotesTab::onState);
}

// Reads the note from the given visits and not from the bloc. An id that is not among them ends in
// the same empty message as a visit without notes.
void VisitNotesTab::buildPast(QVBoxLayout* column)
{
    const auto visit = std::find_if(visits_.cbegin(), visits_.cend(), [this](const Visit& v) { return v.id == *pastVisitId_; });
    if (visit != visits_.cend() && !visit->notes.isEmpty()) {
        auto* card = new VisitNoteCard(visit->notes.first(), this);
        listed_ << card;
        column->addWidget(card);
        return;
    }
    column->addWidget(new NotesEmptyState([](const AppLocalizations& l) { return l.visitNotesEmptyNone(); }, this));
}

void VisitNotesTab::buildLive(QVBoxLayout* column)
{
    column->addWidget(new NotesSectionHeader([this] { return texts(this).visitNotesThisVisit(); }, {}, true, this));
    sectionSlot_ = new QVBoxLayout;
    sectionSlot_->setContentsMargins(0, 0, 0, 12);
    column->addLayout(sectionSlot_);
    showSection();

    QList<Visit> others;
    for (const Visit& v : visits_) {
        // The current visit is left out because the live section above stands for it. Without a
        // current visit, every visit that has a note is listed.
        if ((!currentVisitId_ || v.id != *currentVisitId_) && !v.notes.isEmpty())
            others << v;
    }
    // Newest first; visits with equal times keep the order in which they were given.
    std::stable_sort(others.begin(), others.end(), [](const Visit& a, const Visit& b) { return a.createdAt > b.createdAt; });
    for (const Visit& v : others) {
        // A missing or blank title leaves the date as the heading, with no second line.
        const QString title = v.title.value_or(QString()).trimmed();
        // Copied for the closures: the header calls them again on a change of language, long after
        // the loop's list is gone.
        const QDateTime createdAt = v.createdAt;
        auto date = [this, createdAt] { return localTime(createdAt, locale(), u"d MMM"); };
        auto* header = title.isEmpty() ? new NotesSectionHeader(date, {}, false, this)
                                       : new NotesSectionHeader([title] { return title; }, date, false, this);
        groupTitles_ << header->titleLabel();
        column->addWidget(header);
        auto* card = new VisitNoteCard(v.notes.first(), this);
        listed_ << card;
        column->addWidget(card);
        column->addSpacing(8);
    }
}

// Makes the live section match the bloc's state. It first picks the kind of section and a key for
// the note, then either updates the widget in place or replaces it.
void VisitNotesTab::showSection()
{
    if (!sectionSlot_)
        return;
    const VisitNotesState& s = bloc_->state();
    const bool saving = s.actionStatus == VisitNoteActionStatus::inProgress;
    Section section;
    QString key;
    // The order of the tests matters. Loading and failure count just while no note is held, so a
    // reload leaves the note or the editor on screen, and read-only comes before the question of
    // who wrote the note.
    if (!s.visitId) {
        section = Section::emptyWrite;
    } else if (s.loadStatus == VisitNoteLoadStatus::loading && !s.note) {
        section = Section::loading;
    } else if (s.loadStatus == VisitNoteLoadStatus::failure && !s.note) {
        section = Section::loadError;
    } else if (readOnly_) {
        section = s.note ? Section::readOnlyNote : Section::emptyNone;
    } else if (s.note && !s.isOwnNote()) {
        section = Section::writableNote;
    } else {
        section = Section::editor;
    }
    // Cards are keyed by id and update time, the editor by id alone. When note 7 is saved again, a
    // card's key changes and it is rebuilt, while the editor's stays "7" and its text and cursor
    // survive.
    if (s.note && section != Section::editor)
        key = QString::number(s.note->id) + u':' + QString::number(s.note->lastUpdated.toMSecsSinceEpoch());
    else if (section == Section::editor)
        key = s.note ? QString::number(s.note->id) : QStringLiteral("new");

    if (section_ == section && sectionKey_ == key && sectionWidget_) {
        // The same note identity: the editor keeps its text.
        if (auto* editor = qobject_cast<VisitNoteEditor*>(sectionWidget_)) {
            // The widget stays, so the saved note and the busy state are handed to it. Sections
            // other than the editor need no update while their key is the same.
            editor->setNote(s.note);
            editor->setSaving(saving);
        }
        return;
    }
    discardWidget(sectionWidget_);
    section_ = section;
    sectionKey_ = key;
    QWidget* w = nullptr;
    switch (section) {
    case Section::emptyWrite:
        w = new NotesEmptyState([](const AppLocalizations& l) { return l.visitNotesEmptyWrite(); }, this);
        break;
    case Section::emptyNone:
        w = new NotesEmptyState([](const AppLocalizations& l) { return l.visitNotesEmptyNone(); }, this);
        break;
    case Section::loading: {
        w = new QWidget(this);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 28, 0, 28);
        auto* spinner = new Qv2Spinner(24, 2.5, w);
        spinner->setColor(accent());
        spinner->setFixedSize(24, 24);
        row->addWidget(spinner, 0, Qt::AlignCenter);
        break;
    }
    case Section::loadError:
        // The retry holds a guarded pointer, so a tap after the bloc is gone does nothing.
        w = new NotesLoadError([bloc = QPointer<VisitNotesBloc>(bloc_)] {
            if (bloc)
                bloc->add(VisitNotesRefreshed{});
        }, this);
        break;
    case Section::readOnlyNote:
        w = new ReadOnlyCurrentNote(*s.note, false, this);
        break;
    case Section::writableNote:
        w = new ReadOnlyCurrentNote(*s.note, true, this);
        break;
    case Section::editor: {
        auto* editor = new VisitNoteEditor(*bloc_, s.note, this);
        // An editor built while an action is still running has to start out busy.
        editor->setSaving(saving);
        connect(editor, &VisitNoteEditor::deleteRequested, this, &VisitNotesTab::confirmDelete);
        w = editor;
        break;
    }
    }
    w->setObjectName(QStringLiteral("noteSection"));
    sectionWidget_ = w;
    sectionSlot_->addWidget(w);
    // A widget created under a parent that is already visible starts hidden, so it is shown
    // explicitly.
    w->show();
}

// Called for every emitted state, including those of a load. The section is updated each time, the
// message just when the action status has changed.
void VisitNotesTab::onState()
{
    const VisitNotesState& s = bloc_->state();
    showSection();
    const VisitNoteActionStatus previous = lastActionStatus_;
    // Stored before the reset is added, so the state that follows from it is compared with the new
    // status.
    lastActionStatus_ = s.actionStatus;
    if (s.actionStatus == previous)
        return;
    const AppLocalizations& l10n = texts(this);
    if (s.actionStatus == VisitNoteActionStatus::error) {
        if (s.actionError)
            AppSnackbar::error(this, FailureResolver::toMessage(*s.actionError, l10n));
        // Takes the action back to idle and clears its error and operation. The idle state comes
        // through here too and matches neither branch, so the chain ends there.
        bloc_->add(VisitNotesActionStatusReset{});
    } else if (s.actionStatus == VisitNoteActionStatus::success) {
        const VisitNoteOp op = s.lastOp.value_or(VisitNoteOp::create);
        AppSnackbar::success(this, op == VisitNoteOp::create ? l10n.visitNotesAdded()
                                   : op == VisitNoteOp::edit ? l10n.visitNotesUpdatedToast()
                                                             : l10n.visitNotesDeleted());
        bloc_->add(VisitNotesActionStatusReset{});
    }
}

void VisitNotesTab::confirmDelete()
{
    // The answer may come after the tab is gone.
    [](QPointer<VisitNotesTab> self, QPointer<VisitNotesBloc> bloc) -> QCoro::Task<> {
        // The pointers are parameters and not captures: parameters are copied into the coroutine's
        // frame, while captures would go with the temporary lambda at the first wait.
        const bool confirmed = co_await showDeleteNoteDialog(self);
        // The event names no note. The bloc deletes the one it holds by then, after testing again
        // that the doctor wrote it.
        if (confirmed && self && bloc)
            bloc->add(VisitNotesDeleted{});
    }(QPointer<VisitNotesTab>(this), QPointer<VisitNotesBloc>(bloc_));
}

void VisitNotesTab::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The widgets inside receive their own change events and restyle themselves, so the tab just
    // repaints.
    if (restyles(e))
        update();
}

} // namespace orv
