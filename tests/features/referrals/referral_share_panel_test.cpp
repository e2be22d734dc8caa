// The share panel: what it shows of visits and files, and which click
// reports what, over a selection kept by the test.
#include "features/referrals/presentation/widgets/referral_share_panel.h"

#include "core/theme/motion.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QBoxLayout>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;
using Mark = ReferralTriCheckbox::Mark;

// The visitId stays 0 even for files put into a visit, so the visit numbers in the recorded clicks
// come from the Visit handed to the callback, not from the file.
VisitAttachment file(qint64 id, QString name, QString type)
{
    return VisitAttachment{.id = id, .visitId = 0, .fileName = std::move(name), .mimeType = std::move(type)};
}

// The default day gives 5 March, the "5 Mar" that the title cases expect. The time is noon, local
// time.
Visit visit(qint64 id, std::optional<QString> title, QList<VisitAttachment> files, int day = 5)
{
    Visit v;
    v.id = id;
    v.title = std::move(title);
    v.createdAt = QDateTime(QDate(2026, 3, day), QTime(12, 0));
    v.attachments = std::move(files);
    return v;
}

// A selection as the composer keeps it: whole visits and ticked files.
struct Selection {
    QSet<qint64> whole;
    QSet<qint64> files;
    QSet<qint64> expanded;
    // One line per callback, in order. The callbacks write here and leave the three sets alone, so
    // a click does not alter what the panel is told about the selection.
    QStringList clicks;
};

// Every callback holds the selection by reference: it must outlive the panel's use of this input,
// and a later change to its sets is what the next query sees.
ReferralShareInput inputOver(QList<Visit> visits, std::optional<qint64> current, Selection& s)
{
    ReferralShareInput in;
    in.visits = std::move(visits);
    in.currentVisitId = current;
    in.isWhole = [&s](const Visit& v) { return s.whole.contains(v.id); };
    // Whole and partial exclude each other. With file 12 ticked and no whole visit, the visit
    // holding it is partial; once its id is in whole it no longer is, whatever files are ticked.
    in.isPartial = [&s](const Visit& v) {
        return !s.whole.contains(v.id)
            && std::any_of(v.attachments.begin(), v.attachments.end(),
                           [&s](const VisitAttachment& f) { return s.files.contains(f.id); });
    };
    in.isExpanded = [&s](qint64 id) { return s.expanded.contains(id); };
    in.isFileSelected = [&s](qint64, qint64 f) { return s.files.contains(f); };
    in.onToggleVisit = [&s](const Visit& v) { s.clicks << u"visit %1"_s.arg(v.id); };
    in.onToggleExpanded = [&s](qint64 id) { s.clicks << u"expand %1"_s.arg(id); };
    in.onToggleFile = [&s](const Visit& v, qint64 f) { s.clicks << u"file %1 %2"_s.arg(v.id).arg(f); };
    in.onViewFile = [&s](const Visit& v, const VisitAttachment& f) { s.clicks << u"view %1 %2"_s.arg(v.id).arg(f.id); };
    return in;
}

class SharePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With animation off, the tests can read sizes and marks right after an input is set. The
        // switch is global, so TearDown turns it back on for the tests that follow.
        Motion::setEnabled(false);
        window.resize(520, 700);
        // Owned by the window as its parent; the raw pointer is for access and must not be
        // deleted.
        panel = new ReferralSharePanel(&window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(panel);
        // Takes up the spare height, so the panel is not stretched to fill the window.
        column->addStretch(1);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { Motion::setEnabled(true); }
    // Sets a fresh input and settles the widgets, so tiles can be read or clicked on return. The
    // selection has to be filled in before the call, and tile pointers from an earlier call should
    // not be used after it.
    void show(QList<Visit> visits, std::optional<qint64> current)
    {
        panel->setInput(inputOver(std::move(visits), current, s));
        // processEvents does not carry out deferred deletions here, so they are sent by hand;
        // widgets given to deleteLater would otherwise linger. The layout is then activated and
        // events run once more, so that positions are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        window.layout()->activate();
        QApplication::processEvents();
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    QWidget window;
    ReferralSharePanel* panel = nullptr;
    Selection s;
};

const QList<VisitAttachment> kThree = {file(11, u"x-ray.png"_s, u"image/png"_s),
                                       file(12, u"LAB.PDF"_s, u"application/octet-stream"_s),
                                       file(13, u"notes.docx"_s, u"application/vnd.openxmlformats"_s)};

TEST_F(SharePanelTest, CurrentVisitFirstThenTheCaptionAndPastVisits)
{
    struct Case {
        QList<Visit> visits;
        std::optional<qint64> current;
        QList<qint64> order;
        bool caption;
        int dividers;
    };
    const Visit now = visit(3, u"Today"_s, {});
    const Visit past1 = visit(1, u"  "_s, kThree, 1);
    const Visit past2 = visit(2, std::nullopt, {}, 2);
    const Case cases[] = {
        {{past1, now, past2}, 3, {3, 1, 2}, true, 2},
        {{past1, past2}, std::nullopt, {1, 2}, true, 1},
        {{past1, past2}, 99, {1, 2}, true, 1}, // a current visit missing from the list
        {{now}, 3, {3}, false, 0},
        {{}, 3, {}, false, 0},
    };
    // The current visit moves to the front and the others keep their given order: 1, 3, 2 with 3
    // as current becomes 3, 1, 2. With 99 as current nothing matches, so 1, 2 stays as it is and
    // every visit counts as past.
    for (const Case& c : cases) {
        show(c.visits, c.current);
        QList<qint64> order;
        for (ReferralVisitTile* t : panel->tiles())
            order << t->visitId();
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(panel->pastCaption() != nullptr, c.caption);
        if (c.caption) {
            EXPECT_EQ(panel->pastCaption()->text(), u"PAST VISITS"_s);
            // Nothing above the caption without a current visit.
            const bool first = panel->layout()->indexOf(panel->pastCaption()) == 0;
            // The caption must come first in the layout exactly when no current visit is in the
            // list. The test for a missing value comes first, which keeps *c.current from being
            // read when it is empty.
            EXPECT_EQ(first, !c.current || !std::any_of(c.visits.begin(), c.visits.end(),
                                                         [&](const Visit& v) { return v.id == *c.current; }));
        }
    }
}

TEST_F(SharePanelTest, TileLinesPerVisitInBothLanguages)
{
    struct Case {
        QLocale locale;
        Visit visit;
        bool current;
        QString title;
        std::optional<QString> second;
        bool chevron;
    };
    const QLocale en(QLocale::English), ar(QLocale::Arabic);
    // The current visit goes by a fixed title, not its own "Today", and says so when it has
    // nothing to share. A past visit shows its date, followed by its title unless that is blank,
    // and has no second line without files. In Arabic a single file is worded without a number,
    // while two files use an Arabic digit between direction marks. The empty titles mark past
    // Arabic cases, where the digit check below stands in for a full comparison.
    const Case cases[] = {
        {en, visit(3, u"Today"_s, {}), true, u"This visit"_s, u"Nothing saved yet to share"_s, false},
        {en, visit(1, u"Follow-up"_s, kThree), false, u"5 Mar · Follow-up"_s, u"3 files"_s, true},
        {en, visit(1, u"   "_s, {kThree[0]}), false, u"5 Mar"_s, u"1 file"_s, true},
        {en, visit(1, std::nullopt, {}), false, u"5 Mar"_s, std::nullopt, false},
        {ar, visit(1, std::nullopt, {kThree[0]}), false, QString(), u"ملف واحد"_s, true},
        {ar, visit(1, std::nullopt, {kThree[0], kThree[1]}), false, QString(), u"\u200E٢\u200E ملفات"_s, true},
        {ar, visit(3, std::nullopt, {}), true, u"هذه الزيارة"_s, u"لا يوجد ما يُشارَك بعد"_s, false},
    };
    for (const Case& c : cases) {
        panel->setLocale(c.locale);
        show({c.visit}, c.current ? std::optional<qint64>(c.visit.id) : std::nullopt);
        ASSERT_EQ(panel->tiles().size(), 1);
        ReferralVisitTile* t = panel->tiles()[0];
        if (!c.title.isEmpty()) {
            EXPECT_EQ(t->titleLabel()->toolTip(), c.title);
        }
        // The visits are dated the 5th, so the title must contain ٥. The current visit is left out
        // because its title has no date.
        if (c.locale == ar && !c.current) {
            EXPECT_TRUE(t->titleLabel()->toolTip().contains(u"٥"_s)) << "the date in Arabic digits";
        }
        // Both sides are optionals, so a missing label matches nullopt and nothing else; an
        // unexpected label fails as surely as a wrong text.
        EXPECT_EQ(t->subtitleLabel() ? std::optional(t->subtitleLabel()->text()) : std::nullopt, c.second);
        EXPECT_EQ(t->chevron() != nullptr, c.chevron);
    }
}

// The columns a label's text is drawn over, without any background.
std::pair<int, int> inkColumns(QLabel* label)
{
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    // Starting from a clear image and rendering without the window background means that a pixel
    // with any alpha belongs to the text.
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // A label with nothing drawn returns {width, -1}, which fails the right-edge check of the
    // caller rather than passing unnoticed.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(SharePanelTest, AnArabicPanelStartsEveryLineAndTheFilesAtTheRight)
{
    window.setLayoutDirection(Qt::RightToLeft);
    panel->setLocale(QLocale(QLocale::Arabic));
    // Set before show, as the panel asks isExpanded about the visit and the file rows are needed
    // below.
    s.expanded = {1};
    show({visit(1, u"Follow-up"_s, {kThree[0], kThree[1]})}, std::nullopt);
    ASSERT_EQ(panel->tiles().size(), 1);
    ReferralVisitTile* t = panel->tiles()[0];
    ASSERT_EQ(t->fileRows().size(), 2);
    // A date opened by a direction mark, a Latin title or file name: all at the right.
    for (QLabel* label : {t->titleLabel(), t->subtitleLabel(), t->fileRows()[0]->nameLabel()}) {
        // On a label 300 pixels wide, the ink must reach past column 292 and begin after column
        // 100. The first check pins the text to the right edge; the second rules out text that
        // starts at the left and merely runs across.
        const auto [left, right] = inkColumns(label);
        EXPECT_GT(right, label->width() - 8) << label->toolTip().toStdString();
        EXPECT_GT(left, label->width() / 3) << label->toolTip().toStdString();
    }
    // Maps into the tile's coordinates, since the two boxes sit in different parents and their own
    // x values could not be compared. A positive difference means the file's box lies further
    // left.
    const auto rightEdge = [t](QWidget* w) { return w->mapTo(t, QPoint(w->width(), 0)).x(); };
    EXPECT_EQ(rightEdge(t->checkbox()) - rightEdge(t->fileRows()[0]->checkbox()), 32) << "the files indented at the right";
    window.setLayoutDirection(Qt::LeftToRight);
}

TEST_F(SharePanelTest, TickBoxesAndClicksAsTheSelectionSays)
{
    const Visit v = visit(1, u"Follow-up"_s, kThree);
    const Visit empty = visit(3, u"Today"_s, {});
    struct Case {
        QSet<qint64> whole;
        QSet<qint64> files;
        Mark mark;
        bool tinted;
    };
    // One file of three makes the visit partial, and partial and whole visits are both tinted. The
    // last case lists all three files besides the visit, because isFileSelected looks at files
    // alone and would leave the rows unticked for a whole visit.
    const Case cases[] = {
        {{}, {}, Mark::none, false},
        {{}, {12}, Mark::partial, true},
        {{1}, {11, 12, 13}, Mark::ticked, true},
    };
    for (const Case& c : cases) {
        s.whole = c.whole;
        s.files = c.files;
        s.expanded = {1};
        show({v}, std::nullopt);
        ReferralVisitTile* t = panel->tiles()[0];
        EXPECT_EQ(t->checkbox()->mark(), c.mark);
        EXPECT_EQ(t->tinted(), c.tinted);
        ASSERT_EQ(t->fileRows().size(), 3);
        for (ReferralFileRow* row : t->fileRows())
            EXPECT_EQ(row->checkbox()->mark(), c.files.contains(row->fileId()) ? Mark::ticked : Mark::none);
    }

    s.clicks.clear();
    // The selection keeps the last case's values, so visit 1 is still expanded and has rows to
    // click. Visit 3 is current and comes first although it is passed second.
    show({v, empty}, 3);
    ReferralVisitTile* current = panel->tiles()[0];
    ReferralVisitTile* past = panel->tiles()[1];
    // On the current visit, which has no files, a click on the text toggles the visit just as its
    // box does. On the past visit with files the text expands it, as the chevron does.
    click(current->textBlock());
    click(current->checkbox());
    click(past->checkbox());
    click(past->textBlock());
    click(past->chevron());
    ASSERT_EQ(past->fileRows().size(), 3);
    click(past->fileRows()[1]);
    click(past->fileRows()[2]->checkbox());
    click(past->fileRows()[0]->viewButton());
    // Comparing the whole list also catches a click reported twice, such as a file's box or view
    // button passing its click on to the row.
    EXPECT_EQ(s.clicks, (QStringList{u"visit 3"_s, u"visit 3"_s, u"visit 1"_s, u"expand 1"_s, u"expand 1"_s,
                                     u"file 1 12"_s, u"file 1 13"_s, u"view 1 11"_s}));
}

TEST_F(SharePanelTest, IconsAndViewByFileKind)
{
    struct Case {
        VisitAttachment file;
        bool picture;
        bool view;
    };
    // Either the type or the file name's ending is enough, in upper or lower case: SCAN.HEIC
    // counts as a picture despite its general type, and "photo" by its IMAGE/JPEG. Pictures and
    // PDFs can be viewed; the document and the nameless kind get neither picture nor button.
    const Case cases[] = {
        {file(1, u"x-ray.png"_s, u"image/png"_s), true, true},
        {file(2, u"SCAN.HEIC"_s, u"application/octet-stream"_s), true, true},
        {file(3, u"photo"_s, u"IMAGE/JPEG"_s), true, true},
        {file(4, u"LAB.PDF"_s, u"application/octet-stream"_s), false, true},
        {file(5, u"report"_s, u"application/pdf"_s), false, true},
        {file(6, u"letter.docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s), false,
         false},
        {file(7, u"blob"_s, u"application/octet-stream"_s), false, false},
    };
    QList<VisitAttachment> files;
    for (const Case& c : cases)
        files << c.file;
    s.expanded = {1};
    show({visit(1, std::nullopt, files)}, std::nullopt);
    const QList<ReferralFileRow*> rows = panel->tiles()[0]->fileRows();
    // Stops before the loop if a row is missing or extra, as rows and cases are matched by index.
    ASSERT_EQ(rows.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->showsPicture(), cases[i].picture) << cases[i].file.fileName.toStdString();
        EXPECT_EQ(rows[i]->viewButton() != nullptr, cases[i].view) << cases[i].file.fileName.toStdString();
        // Kinds that cannot be viewed have no button, so the pointer is checked before its tooltip
        // is read.
        if (rows[i]->viewButton()) {
            EXPECT_EQ(rows[i]->viewButton()->toolTip(), u"View"_s);
        }
    }
}

} // namespace
} // namespace orv
