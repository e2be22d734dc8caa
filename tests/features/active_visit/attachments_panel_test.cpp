// The attachments panel offscreen: what it lists and allows per filter, its
// cards' identity, the 12-minute address cache, failed opening and
// deletion, pending cards by status, and the add action.
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_dialogs.h"
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_picker.h"
#include "features/active_visit/presentation/widgets/attachments_panel/attachments_panel.h"
#include "features/active_visit/presentation/state/active_visit_bloc.h"
#include "features/active_visit/active_visit_fakes.h"
#include "core/widgets/qv2_widgets/elided_label.h"

#include "core/attachments/attachment_image_viewer.h"
#include "core/attachments/cached_image_loader.h"
#include "core/attachments/cached_network_image.h"
#include "core/logging/logger.h"
#include "core/network/plain_http_client.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_section_header.h"
#include "core/widgets/qv2_widgets/qv2_chips.h"
#include "core/widgets/responsive_modal.h"
#include "fake_service.h"
#include "features/patients/patient_fakes.h"
#include "core/l10n/digit_localization.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace orv {
namespace {

using namespace std::chrono_literals;
using fake::FakeAnswer;
using fake::FakeRequest;
using fake::FakeService;

// A real, decodable image made in memory. It is both what the local server answers with and the
// content of the picture on disk, so thumbnails and viewers have something they can load.
QByteArray png()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The virtual clock starts here too, and the dates in the expected texts follow from it: 30 days
// earlier is 11 Dec 2025 and 60 days earlier is 11 Nov 2025.
const QDateTime kToday(QDate(2026, 1, 10), QTime(9, 0), Qt::UTC);

Visit visitOf(qint64 id, QDateTime createdAt, std::optional<QString> title, QList<VisitAttachment> files)
{
    Visit v;
    v.id = id;
    v.createdAt = createdAt;
    v.title = std::move(title);
    v.attachments = std::move(files);
    return v;
}

// Each file is dated kToday, even on an older visit. File 20 must still be listed under the visit
// of 11 December, so the grouping has to follow the visit and not the file's date.
VisitAttachment fileOf(qint64 id, qint64 visit, const char* name)
{
    return {.id = id, .visitId = visit, .fileName = QString::fromUtf8(name), .createdAt = kToday};
}

// Shows panels in a real window, with a local HTTP server for the pictures and a virtual clock for
// the address cache. The panel's callbacks end in resolveFile(), deleteFile() and small recorders,
// so a test sees what was asked for and decides the answer through `fileAddress` and
// `deleteAnswer`.
class AttachmentsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(service.listen());
        // Answers any file name with the same picture. The server has to be listening before its
        // base address is read below.
        service.route(QStringLiteral("GET"), QStringLiteral("/files/{name}"),
                      [](const FakeRequest&) { return FakeAnswer::text(200, png(), QStringLiteral("image/png")); });
        fileAddress = service.baseUrl().toString() + QStringLiteral("/files/x.png?X-Signature=abc");
        window.resize(1000, 800);
        window.show();
    }

    // Writes down the id and answers with the current `fileAddress`; clearing that makes opening
    // fail. Nothing here suspends, so the request is already in `resolved` when the caller looks.
    QCoro::Task<std::optional<QString>> resolveFile(qint64, qint64 id)
    {
        resolved << id;
        auto out = fileAddress;
        co_return out;
    }
    // Records the attempt before answering, so a refused deletion also appears in `deleted`.
    QCoro::Task<bool> deleteFile(qint64 visit, qint64 id)
    {
        deleted << std::pair{visit, id};
        const bool ok = deleteAnswer;
        co_return ok;
    }

    // The current visit 1 (a file 10), the titled visit 2 a month ago (file
    // 20) and the untitled visit 3 two months ago; documents of today, of
    // 45 and of 90 days ago; one pending file.
    AttachmentsPanelInputs live()
    {
        AttachmentsPanelInputs in;
        // Given as 2, 1, 3, which is not by date, so the filter has to sort them itself. The title
        // of visit 2 has spaces around it that must not reach the screen.
        in.visits = {visitOf(2, kToday.addDays(-30), QStringLiteral("  Follow-up "), {fileOf(20, 2, "old.pdf")}),
                     visitOf(1, kToday, QStringLiteral("Cough"), {}), visitOf(3, kToday.addDays(-60), std::nullopt, {})};
        in.documents = {PatientAttachment{.id = 1, .uuid = QStringLiteral("u1"), .fileName = QStringLiteral("id.pdf"), .createdAt = kToday},
                        PatientAttachment{.id = 2, .uuid = QStringLiteral("u2"), .fileName = QStringLiteral("lab.pdf"), .createdAt = kToday.addDays(-45)},
                        PatientAttachment{.id = 3, .uuid = QStringLiteral("u3"), .fileName = QStringLiteral("old.doc"), .createdAt = kToday.addDays(-90)}};
        in.selectedVisitId = 1;
        in.currentVisitId = 1;
        // The files of the current visit come through this list; visit 1 above has no attachments
        // of its own.
        in.currentFiles = {fileOf(10, 1, "notes.docx")};
        in.pending = {PendingAttachment{QStringLiteral("/tmp/p.pdf"), QStringLiteral("p.pdf"), QStringLiteral("/tmp/p.pdf"), 10,
                                        AttachmentUploadStatus::uploading}};
        in.add = [this] { ++adds; };
        in.removePending = [this](QString key) { removedPending << key; };
        in.retry = [this](QString key) { retried << key; };
        in.resolve = [this](qint64 v, qint64 id) { return resolveFile(v, id); };
        in.remove = [this](qint64 v, qint64 id) { return deleteFile(v, id); };
        return in;
    }
    // The panel is a child of `window`, which deletes it unless a test does so first. The cards
    // read the virtual clock, so address expiry follows time.advance().
    AttachmentsPanel* make(AttachmentsPanelInputs in)
    {
        AttachmentsPanelServices services;
        services.cards.clock = &time;
        services.cards.viewer = AttachmentViewerDeps{&http, &launcher, {}, &images};
        services.cards.images = &images;
        // Patient documents are known by a uuid, which these two callbacks drop. They record the
        // id -1, and visit 0 for deletions, so a document can't be mistaken for a visit's file in
        // the records.
        services.resolveDocument = [this](QString) { return resolveFile(0, -1); };
        services.deleteDocument = [this](QString) { return deleteFile(0, -1); };
        auto* panel = new AttachmentsPanel(std::move(in), std::move(services), &window);
        panel->resize(260, 700);
        panel->show();
        return panel;
    }
    // "key" for keyed cards, "pending", "header:title[|second]" and "empty".
    static std::vector<std::string> listing(const AttachmentsPanel& panel)
    {
        std::vector<std::string> out;
        for (QWidget* w : panel.listed()) {
            // Tested first, so that a card with a key is named by it whatever its class.
            if (w->property("cardKey").isValid()) {
                out.push_back(w->property("cardKey").toString().toStdString());
            } else if (qobject_cast<PendingAttachmentCard*>(w)) {
                out.push_back("pending");
            } else if (w->objectName() == QLatin1String("attachmentGroupHeader")) {
                // Takes the full text of the title, because the label may show a shortened one in
                // a panel 260 pixels wide.
                std::string line = "header:" + dynamic_cast<ElidedLabel*>(w->findChild<QLabel*>(QStringLiteral("groupTitle")))->fullText().toStdString();
                if (auto* sub = w->findChild<QLabel*>(QStringLiteral("groupSubtitle")))
                    line += '|' + sub->text().toStdString();
                out.push_back(line);
            } else {
                // An unknown widget becomes "?", which no expected list contains, so it makes the
                // comparison fail instead of being dropped.
                out.push_back(w->objectName() == QLatin1String("EmptyAttachments") ? "empty" : "?");
            }
        }
        return out;
    }
    // Counts only the buttons that would be seen with the panel shown; a card may own a delete
    // button and keep it hidden.
    static int deleteControls(const AttachmentsPanel& panel)
    {
        int n = 0;
        for (QWidget* w : panel.findChildren<QWidget*>(QStringLiteral("deleteAttachmentButton")))
            n += w->isVisibleTo(&const_cast<AttachmentsPanel&>(panel)) ? 1 : 0;
        return n;
    }
    // Gives nothing if the chip is missing or hidden, so "no chip" is distinct from a chip that
    // shows 0.
    static std::optional<qint64> chip(const AttachmentsPanel& panel)
    {
        auto* c = panel.header()->countChip();
        return c && c->isVisibleTo(panel.header()) ? std::optional<qint64>(c->count()) : std::nullopt;
    }
    // Answers the open delete question and waits until the dialog has gone, so the next one can be
    // opened. An ASSERT that fails in here ends only this helper, not the test that called it.
    void confirm(bool yes)
    {
        auto* modal = ResponsiveModal::current(&window);
        ASSERT_NE(modal, nullptr);
        auto* dialog = qobject_cast<DeleteAttachmentConfirmDialog*>(modal->content());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(yes ? static_cast<QWidget*>(dialog->deleteButton()) : dialog->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ResponsiveModal::current(&window); }, 2000));
    }

    // The order of these members matters. `images` is built from `http` and `dir`, so both come
    // before it. `window` comes after the clock, the client, the loader and the launcher, so it is
    // destroyed before them, together with the panels that point at them.
    test::VirtualTime time{kToday};
    QTemporaryDir dir;
    FakeService service;
    // Uses real Qt timers, unlike the cards: the requests go through an actual local socket, which
    // virtual time can't move.
    PlainHttpClient http{{}, QtTimerSource::instance()};
    CachedImageLoader images{http, dir.filePath(QStringLiteral("cache"))};
    RecordingUrlLauncher launcher;
    QWidget window;
    std::optional<QString> fileAddress;
    bool deleteAnswer = true;
    QList<qint64> resolved;
    QList<std::pair<qint64, qint64>> deleted;
    QStringList removedPending, retried;
    int adds = 0;
};

// Follows one set of data through each filter. A patient document belongs to the latest visit that
// is not newer than it: the one from 45 days ago goes to visit 3 of 60 days ago, not to visit 2 of
// 30 days ago. The one from 90 days ago precedes every visit and appears only under All visits.
TEST_F(AttachmentsPanelTest, WhatIsListedAndAllowedFollowsTheFilter)
{
    auto* panel = make(live());
    EXPECT_TRUE(panel->editable());
    EXPECT_TRUE(panel->addButton()->isVisibleTo(panel));
    EXPECT_EQ(listing(*panel), (std::vector<std::string>{"10", "pending", "header:Patient documents", "pdoc-1"}));
    // The chip counts the cards and not the headings: file 10, the pending file and document 1.
    EXPECT_EQ(chip(*panel), 3);
    EXPECT_EQ(deleteControls(*panel), 2); // the file and the document; an uploading file has none
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(adds, 1);

    // The filter: all visits, then newest first; a titled past visit has its date below.
    QStringList titles, subtitles;
    for (const auto& o : panel->filter()->options()) {
        titles << o.title;
        subtitles << o.subtitle;
    }
    // The current visit is called that, although its title is "Cough". The untitled visit is named
    // by its date and so has no date line below.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("All visits"), QStringLiteral("Current visit"), QStringLiteral("Follow-up"),
                                   QStringLiteral("11 Nov 2025")}));
    EXPECT_EQ(subtitles, (QStringList{QString(), QString(), QStringLiteral("11 Dec 2025"), QString()}));
    EXPECT_EQ(panel->filterValue(), 1);

    // No document falls between visit 2 and today's visit, so only its own file is listed. A past
    // visit is read-only: no add button and no delete buttons.
    panel->chooseFilter(2);
    EXPECT_FALSE(panel->editable());
    EXPECT_FALSE(panel->addButton()->isVisibleTo(panel));
    EXPECT_EQ(listing(*panel), (std::vector<std::string>{"20"}));
    EXPECT_EQ(chip(*panel), 1);
    EXPECT_EQ(deleteControls(*panel), 0);

    panel->chooseFilter(3);
    EXPECT_EQ(listing(*panel), (std::vector<std::string>{"header:Patient documents", "pdoc-2"}));

    panel->chooseFilter(AttachmentsPanel::kAllVisits);
    EXPECT_EQ(panel->filterValue(), AttachmentsPanel::kAllVisits);
    // Document 3 comes before the first visit heading because it has no visit, and the visits then
    // follow from newest to oldest. Keys carry the prefix "all-" for visit files, while documents
    // keep theirs. The pending file is left out, so the chip shows two files and three documents.
    EXPECT_EQ(listing(*panel),
              (std::vector<std::string>{"header:Patient documents", "pdoc-3", "header:Current visit", "all-10",
                                        "header:Patient documents", "pdoc-1", "header:Follow-up|11 Dec 2025", "all-20",
                                        "header:11 Nov 2025", "header:Patient documents", "pdoc-2"}));
    EXPECT_EQ(chip(*panel), 5);
    EXPECT_EQ(deleteControls(*panel), 0);

    // New data for the same selection keeps the filter; another selection resets it.
    auto again = live();
    again.pending.clear();
    // Visit 1 is still selected in these inputs, so the choice of All visits survives the update.
    panel->setInputs(again);
    EXPECT_TRUE(panel->showAll());
    auto history = live();
    // Selecting visit 2 is what resets the filter. The add and remove callbacks are emptied as
    // well, as the inputs of a past visit have nothing to change.
    history.selectedVisitId = 2;
    history.pending.clear();
    history.add = {};
    history.remove = {};
    panel->setInputs(history);
    EXPECT_FALSE(panel->showAll());
    EXPECT_EQ(panel->filterValue(), 2);
    // In a past visit even the current visit's files cannot be changed.
    panel->chooseFilter(1);
    EXPECT_FALSE(panel->editable());
    EXPECT_EQ(listing(*panel), (std::vector<std::string>{"10", "header:Patient documents", "pdoc-1"}));
    EXPECT_EQ(chip(*panel), 2);
    EXPECT_EQ(deleteControls(*panel), 0);
}

// Where a label's text is painted: the columns of its first and last inked pixels.
std::pair<int, int> inkedColumns(QLabel* label)
{
    // Finds the painted text by comparing each pixel with the top left one, which has to show the
    // background. A label that paints nothing gives a first column greater than the last: {100,
    // -1} for a width of 100, which callers must rule out before using the pair.
    const QImage image = label->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    return {first, last};
}

// Checks the pixels instead of the alignment flags, since Latin text in a right-to-left window
// could have the right flag and still be painted on the wrong side.
TEST_F(AttachmentsPanelTest, TitlesDatesAndFileNamesKeepToTheStartSideWhateverTheirScript)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        window.setLayoutDirection(direction);
        auto* panel = make(live());
        // All visits is the filter that shows headings, a date line and file cards together.
        panel->chooseFilter(AttachmentsPanel::kAllVisits);
        // Counts the labels that were really compared. Without the check at the end, a renamed
        // label would leave the loops empty and the test would pass.
        int checked = 0;
        for (const char* name : {"groupTitle", "groupSubtitle", "attachmentName", "attachmentDate"})
            for (QLabel* label : panel->findChildren<QLabel*>(QString::fromUtf8(name))) {
                if (!label->isVisibleTo(panel) || label->text().isEmpty())
                    continue;
                SCOPED_TRACE(label->text().toStdString());
                const auto [first, last] = inkedColumns(label);
                ASSERT_LE(first, last);
                // Allows a few empty columns before the first stroke of a letter. In a label 200
                // pixels wide, right-to-left text must reach column 196 or beyond, and
                // left-to-right text must begin in columns 0 to 3.
                if (direction == Qt::RightToLeft)
                    EXPECT_GE(last, label->width() - 4);
                else
                    EXPECT_LE(first, 3);
                ++checked;
            }
        // The list has six headings, one date line and five cards, so 12 is reached with a single
        // label per card.
        EXPECT_GE(checked, 12); // the Latin titles, the date line, the file names and their dates
        // Deleted by hand, because the panel would otherwise stay in the window beside the one of
        // the next pass.
        delete panel;
    }
}

// A date is shown as the day it falls on in the local time zone, which can differ from the day in
// UTC. The zone is fixed for the length of the test so the result doesn't depend on the machine.
// An invalid date gives an empty text.
TEST(AttachmentDates, FilesAndVisitsShowTheirLocalDay)
{
    const test::ScopedTimeZone zone(test::kLocalDayZone);
    const QLocale en(QLocale::English);
    for (const auto& edge : test::localDayEdges()) {
        SCOPED_TRACE(edge.wire);
        EXPECT_EQ(attachmentDateText(edge.instant(), en), DateTimeLocalization::toLocalized(edge.day, en, u"d MMM yyyy"));
    }
    EXPECT_EQ(attachmentDateText(QDateTime(), en), QString());
}

// The delete question pairs two equal buttons, and the white label of its
// red one reads in both themes (WCAG contrast of at least 4.5:1).
TEST_F(AttachmentsPanelTest, TheDeleteQuestionHasEqualButtonsAndAReadableRed)
{
    // Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted.
    // The weights add up to 1, so white gives 1 and black 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    for (const bool dark : {false, true}) {
        AppTheme::apply(AppTheme::of(dark, QLocale(QLocale::English)), qApp);
        // The answer is kept but never read; the test is about the dialog, which the click on
        // Cancel closes at the end of the pass.
        auto asked = confirmAttachmentDeletion(&window, QStringLiteral("scan.pdf"));
        QApplication::processEvents();
        auto* modal = ResponsiveModal::current(&window);
        ASSERT_NE(modal, nullptr);
        auto* dialog = qobject_cast<DeleteAttachmentConfirmDialog*>(modal->content());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->cancelButton()->width(), dialog->deleteButton()->width()) << dark;
        const QImage shot = dialog->deleteButton()->grab().toImage();
        // Six pixels from the left edge at mid height shows the button's fill, clear of the border
        // and of the label in the middle.
        const QColor fill = shot.pixelColor(6, shot.height() / 2);
        // 1.05 is the luminance of white plus the 0.05 of the formula. A fill of luminance 0.18
        // gives 1.05 / 0.23, about 4.57, and passes; one of 0.20 gives 4.2 and fails.
        const double ratio = (1.05) / (luminance(fill) + 0.05);
        EXPECT_GE(ratio, 4.5) << dark << " " << fill.name().toStdString();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ResponsiveModal::current(&window); }, 2000));
    }
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

// Without a visit there is nothing to filter or add to, and the documents stand under one heading.
// With visits but no files, the empty note appears and adding stays possible.
TEST_F(AttachmentsPanelTest, APatientWithoutVisitsOrFilesShowsTheDocumentsOrTheEmptyNote)
{
    auto in = live();
    in.visits.clear();
    in.selectedVisitId.reset();
    in.currentVisitId.reset();
    in.currentFiles.clear();
    auto* panel = make(in);
    EXPECT_FALSE(panel->filter()->isVisibleTo(panel));
    EXPECT_FALSE(panel->addButton()->isVisibleTo(panel));
    // The pending file of live() is still in these inputs, but without a visit it is not listed.
    EXPECT_EQ(listing(*panel), (std::vector<std::string>{"header:Patient documents", "pdoc-1", "pdoc-2", "pdoc-3"}));

    auto bare = live();
    bare.documents.clear();
    bare.currentFiles.clear();
    bare.pending.clear();
    panel->setInputs(bare);
    EXPECT_EQ(listing(*panel), (std::vector<std::string>{"empty"}));
    EXPECT_TRUE(panel->addButton()->isVisibleTo(panel));
    // With nothing to count the chip is hidden; it does not show 0.
    EXPECT_EQ(chip(*panel), std::nullopt);
}

// A card keeps its widget and its resolved address as long as its key stays in the list. The
// records in `resolved` show when an address was asked for again.
TEST_F(AttachmentsPanelTest, CardsKeepTheirStateByKeyAndAnAddressLivesTwelveMinutes)
{
    auto in = live();
    in.currentFiles = {fileOf(10, 1, "x.png"), fileOf(11, 1, "notes.docx")};
    auto* panel = make(in);
    AttachmentCard* image = panel->card(QStringLiteral("10"));
    // Only the picture is in the record. The card of notes.docx needs no thumbnail and asks when
    // it is first opened.
    ASSERT_NE(image, nullptr);
    // An image asks for its address at once and shows the picture.
    EXPECT_EQ(resolved, (QList<qint64>{10}));
    // The picture comes over a real local connection, so this waits on the event loop and not on
    // virtual time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->thumbnail() && image->thumbnail()->state() == CachedNetworkImage::State::shown; }, 3000));

    panel->setInputs(in);
    // The same pointer means that the card was reused, and with it the address and the loaded
    // thumbnail.
    EXPECT_EQ(panel->card(QStringLiteral("10")), image);

    // The thumbnail's address opens the viewer without asking again.
    image->open();
    EXPECT_EQ(resolved.size(), 1);
    auto* viewer = window.findChild<AttachmentImageViewer*>();
    ASSERT_NE(viewer, nullptr);
    viewer->dismiss();

    AttachmentCard* doc = panel->card(QStringLiteral("11"));
    doc->open();
    EXPECT_EQ(resolved, (QList<qint64>{10, 11}));
    ASSERT_EQ(launcher.opened.size(), 1);
    // One second short of twelve minutes the address is still reused; the further second makes it
    // exactly twelve, and it is asked for again. The file is launched each time, so three openings
    // go with two requests.
    time.advance(11min + 59s);
    doc->open();
    EXPECT_EQ(resolved.size(), 2);
    time.advance(1s);
    doc->open();
    EXPECT_EQ(resolved, (QList<qint64>{10, 11, 11}));
    EXPECT_EQ(launcher.opened.size(), 3);

    // The two lists key their cards apart: coming back means asking again.
    panel->chooseFilter(AttachmentsPanel::kAllVisits);
    EXPECT_EQ(panel->card(QStringLiteral("10")), nullptr);
    ASSERT_NE(panel->card(QStringLiteral("all-10")), nullptr);
    panel->chooseFilter(1);
    // Showing all visits made a new card for picture 10, and coming back made another; each asked
    // once, hence the two last entries. The document's card is new too and has lost its address,
    // but asks for nothing until it is opened.
    EXPECT_EQ(resolved, (QList<qint64>{10, 11, 11, 10, 10}));
    EXPECT_FALSE(panel->card(QStringLiteral("11"))->cachedAddress().has_value());
}

// Each failure ends in a message and a card that can be used again. Only a deletion that succeeded
// leaves the card busy.
TEST_F(AttachmentsPanelTest, FailedOpeningAndDeletionSayItAndLeaveTheCardUsable)
{
    auto* panel = make(live());
    AttachmentCard* card = panel->card(QStringLiteral("10"));
    // From here on resolveFile() has no address to give, which the card has to treat as a failed
    // opening.
    fileAddress.reset();
    card->open();
    ASSERT_NE(AppSnackbar::current(), nullptr);
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Couldn't open the attachment. Please try again."));
    EXPECT_FALSE(card->isOpening());
    EXPECT_TRUE(launcher.opened.isEmpty());

    card->confirmAndDelete();
    confirm(false);
    EXPECT_TRUE(deleted.isEmpty());

    // The attempt is recorded and then refused, so the card must drop its deleting state and show
    // its delete button again.
    deleteAnswer = false;
    card->confirmAndDelete();
    confirm(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !deleted.isEmpty(); }, 2000));
    EXPECT_EQ(deleted.first(), (std::pair<qint64, qint64>{1, 10}));
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Couldn't delete the attachment. Please try again."));
    EXPECT_FALSE(card->isDeleting());
    EXPECT_TRUE(card->deleteButton()->isVisibleTo(card));

    // A deletion that worked leaves the card deleting until the file leaves the list.
    deleteAnswer = true;
    card->confirmAndDelete();
    confirm(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.size() == 2; }, 2000));
    // The panel gets no new inputs in this test, so the file never leaves the list and the card
    // stays busy. Hiding the button meanwhile prevents a second deletion of the same file.
    EXPECT_TRUE(card->isDeleting());
    EXPECT_FALSE(card->deleteButton()->isVisibleTo(card));
}

// Gives the panel one card per situation and compares the controls with a table. The status
// decides on spinner, remove and retry; the preview depends on whether the file on disk can be
// read as a picture.
TEST_F(AttachmentsPanelTest, PendingCardsShowTheControlsOfTheirStatus)
{
    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    {
        // The inner block closes the file, so its content is written out before the panel reads
        // it.
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png());
    }
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Has the name of a picture but not the content, so the card must fall back to showing no
        // preview.
        f.write("not a picture");
    }
    auto in = live();
    in.currentFiles.clear();
    in.documents.clear();
    in.pending = {PendingAttachment{QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf"), QStringLiteral("/tmp/a.pdf"), 1, AttachmentUploadStatus::queued},
                  PendingAttachment{QStringLiteral("/tmp/b.pdf"), QStringLiteral("b.pdf"), QStringLiteral("/tmp/b.pdf"), 1, AttachmentUploadStatus::uploading},
                  PendingAttachment{picture, QStringLiteral("photo.png"), picture, 1, AttachmentUploadStatus::failed},
                  PendingAttachment{broken, QStringLiteral("broken.jpg"), broken, 1, AttachmentUploadStatus::queued}};
    auto* panel = make(in);
    const auto cards = panel->pendingCards();
    ASSERT_EQ(cards.size(), 4);
    struct Case {
        const char* status;
        bool spinner, remove, retry, picture;
    };
    // The rows are in the order of in.pending. A file that waits or uploads has a spinner, one
    // that is not uploading can be removed, and only a failed one can be retried.
    const Case cases[] = {
        {"Waiting to upload", true, true, false, false},
        {"Uploading…", true, false, false, false},
        {"Upload failed", false, true, true, true},
        {"Waiting to upload", true, true, false, false},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        PendingAttachmentCard* card = cards[i];
        EXPECT_EQ(card->statusLabel()->text(), QString::fromUtf8(cases[i].status));
        EXPECT_EQ(card->spinner() != nullptr, cases[i].spinner);
        EXPECT_EQ(card->deleteButton() != nullptr, cases[i].remove);
        EXPECT_EQ(card->retryButton() != nullptr, cases[i].retry);
        EXPECT_EQ(card->showsLocalPicture(), cases[i].picture);
    }
    EXPECT_EQ(chip(*panel), 4);

    // The callbacks receive the key of the pending file, which for these files is their path.
    QTest::mouseClick(cards[2]->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retried, QStringList{picture});
    cards[2]->confirmAndRemove();
    confirm(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !removedPending.isEmpty(); }, 2000));
    EXPECT_EQ(removedPending, QStringList{picture});

    // A pending picture opens from the disk; other files only say when they will.
    cards[2]->open();
    auto* viewer = window.findChild<AttachmentImageViewer*>();
    ASSERT_NE(viewer, nullptr);
    // Already shown without waiting, as the picture is read from the disk and not over the
    // network.
    EXPECT_EQ(viewer->state(), AttachmentImageViewer::State::shown);
    viewer->dismiss();
    cards[0]->open();
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("This file will open once it finishes uploading."));
}

using AttachmentPickerTest = test::visit::ActiveVisitFixture;

// Takes the add action through its outcomes in turn: no open visit, a picker that fails, a picker
// closed without a choice, and a chosen file.
TEST_F(AttachmentPickerTest, TheAddActionExplainsAMissingVisitReportsABrokenDialogAndAddsTheChosenFiles)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    test::FakeDocumentPicker picker;
    picker.answer = {PickedDocument{QStringLiteral("/home/d/scan.pdf"), QStringLiteral("scan.pdf"), 4096}};

    // The last argument marks the only visit as closed, so there is no current visit to attach a
    // file to. The action then explains this and never opens the picker.
    patients->files = {test::visit::file({test::visit::visit(1, test::visit::kNine, true)})};
    start();
    pickAndAddVisitFiles(&window, &bloc, &picker);
    auto* modal = ResponsiveModal::current(&window);
    ASSERT_NE(modal, nullptr);
    EXPECT_NE(qobject_cast<NoVisitAttachmentDialog*>(modal->content()), nullptr);
    EXPECT_EQ(picker.opened, 0);
    modal->dismiss();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ResponsiveModal::current(&window); }, 2000));

    // The same visit, now open. start() is called again because the earlier state was loaded from
    // the closed one.
    patients->files = {test::visit::file({test::visit::visit(1, test::visit::kNine)})};
    start();
    picker.broken = true;
    QStringList warnings;
    // Filtered by logger and level, so that records from other parts don't disturb the comparison.
    // The result is held in `logs`, declared after `warnings`, so it is destroyed before the list
    // its callback writes to.
    auto logs = LogHub::instance().records().listen([&](const LogRecord& r) {
        if (r.loggerName == QLatin1String("VisitAttachmentPicker") && r.level == LogLevel::Warning)
            warnings << r.message;
    });
    pickAndAddVisitFiles(&window, &bloc, &picker);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("file browser pick failed")});
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Couldn't open the picker. Please try again."));
    EXPECT_TRUE(page().pendingAttachments.isEmpty());

    picker.broken = false;
    // An empty answer stands for a picker closed without choosing. It must not change the state,
    // so the count of emitted states stays as it was.
    picker.answer.clear();
    const int before = emits();
    pickAndAddVisitFiles(&window, &bloc, &picker);
    EXPECT_EQ(emits(), before);

    picker.answer = {PickedDocument{QStringLiteral("/home/d/scan.pdf"), QStringLiteral("scan.pdf"), 4096}};
    // Holds the upload for a second of virtual time that never passes here. The file is therefore
    // still pending, with the status uploading, when it is checked.
    patients->uploadDelay = {{QStringLiteral("scan.pdf"), 1s}};
    pickAndAddVisitFiles(&window, &bloc, &picker);
    ASSERT_EQ(page().pendingAttachments.size(), 1);
    const PendingAttachment& added = page().pendingAttachments.first();
    EXPECT_EQ(added.key, QStringLiteral("/home/d/scan.pdf"));
    EXPECT_EQ(added.path, added.key);
    EXPECT_EQ(added.sizeBytes, 4096);
    EXPECT_EQ(added.status, AttachmentUploadStatus::uploading);
}

} // namespace
} // namespace orv
