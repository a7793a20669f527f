// main of the toolkit tests: one QApplication for the whole run, made before
// any test and destroyed before the process exits.
#include "qt_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

int failuresSoFar() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return 0;
    const ::testing::TestResult* result = test->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failures;
    return failures;
}

void closeModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

namespace {

// The answers waiting for their window, so that none outlives its test.
std::vector<QTimer*> waitingAnswers;

void stopWaiting(QTimer* timer) {
    timer->stop();
    timer->deleteLater();
    waitingAnswers.erase(std::remove(waitingAnswers.begin(), waitingAnswers.end(), timer), waitingAnswers.end());
}

}  // namespace

void whenModalOpens(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    waitingAnswers.push_back(timer);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !waited.hasExpired(modalDeadlineMs)) return;
        stopWaiting(timer);
        if (!modal) {
            ADD_FAILURE() << "no modal window opened within " << modalDeadlineMs / 1000 << " s";
            return;
        }
        QPointer<QWidget> open(modal);
        const int failures = failuresSoFar();
        answer(modal);
        if (failuresSoFar() > failures && open && open->isVisible()) closeModal(open);
    });
    timer->start();
}

namespace {

// Fails the running test and closes the modal window that has been the
// active one for longer than the deadline: nobody answers it.
void watchModalWindows() {
    static QPointer<QWidget> active;
    static QElapsedTimer since;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != active) {
        active = modal;
        since.start();
        return;
    }
    if (!modal || !since.hasExpired(modalDeadlineMs)) return;
    ADD_FAILURE() << "the modal window \"" << modal->windowTitle().toStdString() << "\" was still open after "
                  << modalDeadlineMs / 1000 << " s; closed";
    since.start();
    closeModal(modal);
}

// A test that ends while an answer still waits fails: its window never
// opened. Called before the result is printed (listeners end in reverse order).
class AnswersLeftOver : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (waitingAnswers.empty()) return;
        ADD_FAILURE() << waitingAnswers.size() << " answer(s) waited for a modal window that never opened";
        for (QTimer* timer : waitingAnswers) delete timer;
        waitingAnswers.clear();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // No display is needed: the tests (and their listing at build time) run
    // on the offscreen platform unless told otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AnswersLeftOver);
    // Fires inside every event loop the tests run, the modal ones included.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, watchModalWindows);
    watchdog.start(100);
    return RUN_ALL_TESTS();
}
