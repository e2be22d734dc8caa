// One conversation of 2 000 messages (40 pages of 50) offscreen, scrolled
// from the newest message to the oldest in steps of 120 pixels: the time of
// each scrolled frame (position, layout of what comes into view, paint),
// the time of each frame that puts an older page in front (the holder's
// state taken by the view, laid out and painted), whether the message in
// view stays in place, and how much resident memory the thread added.
#include "features/conversations/presentation/state/conversation_thread_bloc.h"
#include "features/conversations/presentation/widgets/message_list.h"
#include "features/conversations/presentation/widgets/thread_view.h"

#include "bench_support/conversation_stack.h"
#include "bench_support/figures.h"
#include "bench_support/resident.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace orv;
using bench::residentMb;

constexpr int kMessages = 2000;
constexpr int kStep = 120;
// The two aims are printed beside the figures for comparison; missing them does not change the
// exit code.
constexpr double kAimFrameMs = 16;
constexpr double kAimMemoryMb = 40;

void fail(const char* message)
{
    std::fprintf(stderr, "bench_thread_ui: %s\n", message);
}

int run()
{
    bench::ConversationServiceThread service([](fake::FakeConversations& conversations) {
        conversations.addConversation(bench::kBenchClinic, Json{{"id", 1},
                                                                {"patient_name", "Zainab Kareem"},
                                                                {"patient_phone", "+9647701112233"},
                                                                {"chat_state", "freeform"},
                                                                {"created_at", "2025-01-01T00:00:00Z"}});
        // Messages lie 36 minutes apart, and 40 of those steps make 24 hours, so the last one, n =
        // 1999, falls on 21 December at 07:24 UTC.
        const QDateTime first(QDate(2025, 11, 1), QTime(8, 0), Qt::UTC);
        for (int n = 0; n < kMessages; ++n) {
            // Bodies of one to a few lines, a day every 40 messages.
            QString body = QStringLiteral("Message %1 of the thread").arg(n);
            // n % 4 adds the phrase zero to three times, so neighbouring messages differ in
            // length.
            for (int k = 0; k < n % 4; ++k)
                body += QStringLiteral(" with a few more words to wrap over the bubble's width");
            conversations.addMessage(bench::kBenchClinic,
                                     Json{{"conversation_id", 1},
                                          {"direction", n % 2 ? "inbound" : "outbound"},
                                          {"body", toStd(body)},
                                          {"status", "read"},
                                          {"created_at", toStd(first.addSecs(qint64(n) * 36 * 60).toString(Qt::ISODate))}});
        }
    });
    const auto ready = service.startAndWait();
    if (!ready) {
        fail("the local test service could not listen");
        return 1;
    }
    bench::ConversationClient client(*ready, std::make_shared<WsChannelFactory>(QtTimerSource::instance()));
    if (!client.ok()) {
        fail("the clinic could not be chosen");
        return 1;
    }
    const auto& repository = client.repository();
    // Read once the service and the client are up, so the difference printed at the end leaves out
    // what they took to start.
    const double memoryBefore = residentMb();

    ConversationThreadBloc thread(std::make_shared<GetConversationMessagesUseCase>(repository),
                                  std::make_shared<SendMessageUseCase>(repository),
                                  std::make_shared<WatchConversationsUseCase>(repository),
                                  std::make_shared<StopWatchingConversationsUseCase>(repository),
                                  SystemClock::instance());
    QElapsedTimer wall;
    wall.start();
    // Time of the latest state change on the wall clock, in nanoseconds; the frame time of a new
    // page is counted from here.
    qint64 stateAt = 0;
    // Connected ahead of the view, so the view's handling is timed.
    QObject::connect(&thread, &StateHolderBase::stateChanged, &thread, [&] { stateAt = wall.nsecsElapsed(); });
    ThreadView view(thread, SystemClock::instance());
    view.resize(720, 760);
    view.show();
    MessageListView& list = *view.messageList();

    std::vector<double> prependMs;
    bool keptInPlace = true;
    // Id and top edge of the message that has to stay put, stored after each scrolled frame and
    // compared when an older page arrives.
    qint64 anchorId = 0;
    double anchorTop = 0;
    // Largest message count seen so far; 0 until the first page is in.
    qsizetype listed = 0;
    // Qt calls slots in the order they were connected, so this one runs after any the view
    // connected in its constructor. The time since stateAt then covers the view's handling and the
    // repaint forced below.
    QObject::connect(&thread, &StateHolderBase::stateChanged, &view, [&] {
        const auto& s = thread.state();
        // The first page is only counted, not timed, as are states that bring no more messages.
        // With 50 listed, a loaded state of 100 is a new page; the next state that still holds 100
        // is not.
        if (s.status != ThreadStatus::loaded || s.messages.size() <= listed || listed == 0) {
            listed = std::max(listed, s.messages.size());
            return;
        }
        listed = s.messages.size();
        list.viewport()->repaint();
        prependMs.push_back(double(wall.nsecsElapsed() - stateAt) / 1e6);
        // The message is looked up by id because its index shifts when older entries go in front
        // of it. A move of up to one pixel is allowed for rounding.
        for (int i = 0; i < list.entryCount(); ++i)
            if (list.messageIdAt(i) == anchorId && std::abs(list.entryRect(i).top() - anchorTop) > 1)
                keptInPlace = false;
    });
    thread.add(ThreadOpened{Conversation{.id = 1, .patientPhone = QStringLiteral("+9647701112233"),
                                         .patientName = QStringLiteral("Zainab Kareem"),
                                         .chatState = ChatState::Freeform}});
    if (!bench::spinUntil([&] { return thread.state().status == ThreadStatus::loaded && list.entryCount() > 0; }, 30s)) {
        fail("the first page did not load");
        return 1;
    }
    // Page one is read again for the snapshot of the new connection.
    bench::spinUntil([] { return false; }, 300ms);
    // Taken again after the wait, so the slot above counts growth from the state in which
    // scrolling starts.
    listed = thread.state().messages.size();

    std::vector<double> scrollMs;
    while (true) {
        const auto& s = thread.state();
        // Waiting for a page happens between frames and stays out of scrollMs. The loop then
        // starts over, because the new page can change both hasOlder and the maximum offset.
        if (s.isLoadingOlder) {
            if (!bench::spinUntil([&] { return !thread.state().isLoadingOlder; }, 10s)) {
                fail("an older page did not arrive");
                return 1;
            }
            continue;
        }
        // The offset grows towards older messages. Reaching the maximum is not enough to stop:
        // while hasOlder is set, another page can still extend the list.
        if (list.scrollOffset() >= list.maxScrollOffset() && !s.hasOlder)
            break;
        const qint64 start = wall.nsecsElapsed();
        // The last step is cut to fit: at offset 4950 with a maximum of 5000 the list goes to
        // 5000, not 5070.
        list.setScrollOffset(std::min(list.maxScrollOffset(), list.scrollOffset() + kStep));
        // repaint() paints before it returns, where update() would only queue the work, so the
        // clock below includes the painting.
        list.viewport()->repaint();
        scrollMs.push_back(double(wall.nsecsElapsed() - start) / 1e6);
        // The entry in the middle of the view is the one that must stay put.
        for (int i = 0; i < list.entryCount(); ++i)
            if (list.entryRect(i).top() >= list.viewport()->height() / 2.0 && !list.isDayEntry(i)) {
                // This is the first message whose top lies at or below the middle of the view. Day
                // entries are passed over, as the check on arrival goes by message id.
                anchorId = list.messageIdAt(i);
                anchorTop = list.entryRect(i).top();
                break;
            }
        // Events are handled after the frame has been timed and the anchor stored, so a page that
        // arrives here is compared with the position just drawn.
        QCoreApplication::processEvents();
    }
    // Read while the thread is still open, with all its loaded pages in memory.
    const double memoryAfter = residentMb();
    const qsizetype total = thread.state().messages.size();
    thread.close();
    // The condition never holds, so this is a plain wait of 200 ms between closing the thread and
    // the destruction of the objects around it.
    bench::spinUntil([] { return false; }, 200ms);

    // With fewer messages than were added, the scroll did not cover the whole thread and its
    // figures would describe a shorter one.
    if (total != kMessages) {
        fail("not every page was put in front");
        return 1;
    }
    std::printf("bench_thread_ui: %d messages scrolled newest to oldest in %zu frames: %.2f ms at the 95th percentile "
                "(median %.2f); %zu older pages put in front: %.2f ms at the 95th percentile (worst %.2f), the message "
                "in view %s; resident memory up %.1f MB (aims <= %.0f ms, <= %.0f MB)\n",
                kMessages, scrollMs.size(), bench::percentile95(scrollMs), bench::Figures{scrollMs}.median(),
                prependMs.size(), bench::percentile95(prependMs), bench::Figures{prependMs}.worst(),
                keptInPlace ? "kept in place" : "MOVED", memoryAfter - memoryBefore, kAimFrameMs, kAimMemoryMb);
    return keptInPlace ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so the variable has to be set
    // before it. A value from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Motion::setEnabled(false);
    AppTheme::apply(AppTheme::of(false, QLocale::c()), qApp);
    return run();
}
