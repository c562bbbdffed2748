// The explorer's questions and progress: asked on a worker, shown on the GUI thread while the
// worker waits, answered Cancel when the program closes; confirmations in the skinned replace
// dialog; the skinned progress dialog's Cancel sets the abort flag the hosts poll; share
// passwords in the network password dialog.
#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
#include "hosts/clipboard_state.h"
#include "hosts/host_shared_state.h"
#include "support/scratch_dir.h"
#include "ui/progress_dialog.h"
#include "ui/qt_user_interaction.h"
#include "ui/replace_dialog.h"
#include "ui/skinned_button.h"
#include "ui/skinned_progress_bar.h"
#include "ui/skinned_static.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace pontix::ui {
namespace {

constexpr int kWaitMs = 30'000;

class QtUserInteractionTest : public ::testing::Test {
protected:
    QtUserInteractionTest() : m_interaction(&m_window, m_shared, m_clipboard, m_texts, m_trace) {}
    ~QtUserInteractionTest() override {
        m_interaction.Shutdown();
        if (m_worker.joinable())
            m_worker.join();
    }

    // The box of the question being asked now (deleted once answered).
    QMessageBox* Question() { return m_window.findChild<QMessageBox*>("questionBox"); }

    // The confirmation being asked now (deleted once answered).
    ReplaceDialog* Confirmation() { return m_window.findChild<ReplaceDialog*>("replaceDialog"); }

    test::ScratchDir m_folder{"interaction"};
    QMainWindow m_window;
    HostSharedState m_shared;
    ClipboardState m_clipboard;
    Trace m_trace;
    PlatformProfileAccess m_profile;
    LanguageTexts m_texts{m_profile, m_folder.path().string(), [] { return uint16_t{0x409}; },
                          m_trace};
    QtUserInteraction m_interaction;
    std::thread m_worker;
};

TEST_F(QtUserInteractionTest, TheNetworkPasswordIsAskedOnTheGuiThreadWhileTheWorkerWaits) {
    for (const bool ok : {true, false}) {
        std::atomic<int> result{-1};
        std::string user = "alice", password;
        m_worker = std::thread([&] {
            result = m_interaction.AskNetworkPassword(
                NetworkPasswordQuestion{"\\\\127.0.0.1\\docs", "Access denied"}, user, password);
        });
        QDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = m_window.findChild<QDialog*>("passwordDialog")) != nullptr; },
            kWaitMs));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->findChild<QLabel*>("passwordServer")->text(), "\\\\127.0.0.1\\docs");
        auto* userField = dialog->findChild<QLineEdit*>("passwordUser");
        EXPECT_EQ(userField->text(), "alice");
        auto* passwordField = dialog->findChild<QLineEdit*>("passwordPassword");
        EXPECT_EQ(passwordField->echoMode(), QLineEdit::Password);
        EXPECT_EQ(result.load(), -1);
        userField->setText("bob");
        QTest::keyClicks(passwordField, "s3cret");
        dialog->findChild<QPushButton*>(ok ? "passwordOk" : "passwordCancel")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.load() != -1; }, kWaitMs));
        m_worker.join();
        EXPECT_EQ(result.load(), ok ? 1 : 0);
        if (ok) {
            EXPECT_EQ(user, "bob");
            EXPECT_EQ(password, "s3cret");
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_window.findChild<QDialog*>("passwordDialog") == nullptr; }, kWaitMs));
    }
}

TEST_F(QtUserInteractionTest, AnOpenNetworkPasswordQuestionIsCancelledWhenTheProgramCloses) {
    std::atomic<int> result{-1};
    m_worker = std::thread([&] {
        std::string user, password;
        result = m_interaction.AskNetworkPassword(NetworkPasswordQuestion{"\\\\srv", ""}, user,
                                                  password);
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_window.findChild<QDialog*>("passwordDialog") != nullptr; }, kWaitMs));
    m_interaction.Shutdown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.load() != -1; }, kWaitMs));
    EXPECT_EQ(result.load(), 0);
}

struct BoxCase {
    std::uint32_t flags;
    QMessageBox::StandardButton pressed;
    int result;
};

TEST_F(QtUserInteractionTest, AWorkersQuestionIsAnsweredOnTheGuiThread) {
    const BoxCase cases[] = {
        {message_box::kYesNo | message_box::kIconQuestion, QMessageBox::Yes, message_box::kIdYes},
        {message_box::kYesNo, QMessageBox::No, message_box::kIdNo},
        {message_box::kOkCancel | message_box::kIconStop, QMessageBox::Cancel,
         message_box::kIdCancel},
        {message_box::kOk, QMessageBox::Ok, message_box::kIdOk},
    };
    for (const BoxCase& c : cases) {
        std::atomic<int> answer{-1};
        m_worker = std::thread(
            [&] { answer = m_interaction.MessageBox("Replace it?", "Pontix", c.flags); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return Question() != nullptr; }, kWaitMs));
        QMessageBox* box = Question();
        EXPECT_EQ(box->text(), "Replace it?");
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        // The worker still waits for the person.
        EXPECT_EQ(answer.load(), -1);
        box->button(c.pressed)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, kWaitMs));
        m_worker.join();
        EXPECT_EQ(answer.load(), c.result) << c.flags;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Question() == nullptr; }, kWaitMs));
    }
}

TEST_F(QtUserInteractionTest, ConfirmationsAreAnsweredInTheReplaceDialog) {
    const struct {
        bool several;
        bool replace;
        const char* button;
        ConfirmAnswer answer;
    } cases[] = {
        {false, true, "replaceYes", ConfirmAnswer::Yes},
        {false, true, "replaceNo", ConfirmAnswer::No},
        {true, true, "replaceYes", ConfirmAnswer::Yes},
        {true, true, "replaceAll", ConfirmAnswer::YesToAll},
        {true, true, "replaceCancelAll", ConfirmAnswer::Abort},
        {true, false, "replaceAll", ConfirmAnswer::YesToAll},
        {true, false, "replaceNo", ConfirmAnswer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.several << c.replace << " " << c.button);
        m_clipboard.m_severalItems = c.several;
        std::atomic<int> answer{-1};
        m_worker = std::thread([&] {
            const ConfirmQuestion question{ConfirmKind::ReplaceExisting, "Replace a.txt?", "",
                                           "C:\\a.txt"};
            answer = static_cast<int>(c.replace ? m_interaction.ConfirmReplace(question)
                                                : m_interaction.ConfirmDelete(question));
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Confirmation() != nullptr && Confirmation()->isVisible(); }, kWaitMs));
        ReplaceDialog* dialog = Confirmation();
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->findChild<SkinnedStatic*>("replaceMessage")->text(), "Replace a.txt?");
        auto* all = dialog->findChild<SkinnedButton*>("replaceAll");
        EXPECT_EQ(all->isVisible(), c.several);
        EXPECT_EQ(dialog->findChild<SkinnedButton*>("replaceCancelAll")->isVisible(), c.several);
        EXPECT_EQ(all->text(), c.replace ? "Replace All" : "Delete All");
        EXPECT_EQ(answer.load(), -1) << "the worker waits for the person";
        QTest::mouseClick(dialog->findChild<SkinnedButton*>(c.button), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, kWaitMs));
        m_worker.join();
        EXPECT_EQ(answer.load(), static_cast<int>(c.answer));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Confirmation() == nullptr; }, kWaitMs));
    }
}

TEST_F(QtUserInteractionTest, ClosingAnswersTheOpenQuestionTheSafeWay) {
    std::atomic<int> box{-1};
    std::atomic<int> replace{-1};
    m_worker = std::thread([&] {
        box = m_interaction.MessageBox("Delete?", "Pontix", message_box::kYesNo);
        // Asked after the close: answered at once, never shown.
        replace = static_cast<int>(m_interaction.ConfirmReplace(ConfirmQuestion{}));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Question() != nullptr; }, kWaitMs));
    m_interaction.Shutdown();
    m_worker.join();
    EXPECT_EQ(box.load(), message_box::kIdNo);
    EXPECT_EQ(replace.load(), static_cast<int>(ConfirmAnswer::Abort));
}

TEST_F(QtUserInteractionTest, ProgressFollowsTheWorkerAndItsCancelAbortsTheHosts) {
    m_interaction.ProgressBegin("");
    m_interaction.ProgressItem("Copy \"a.txt\" in progress...");
    m_interaction.ProgressStep(1, 4);
    ProgressDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = m_window.findChild<ProgressDialog*>("progressDialog");
            return dialog != nullptr && dialog->isVisible() &&
                   dialog->findChild<SkinnedProgressBar*>("progressBar")->value() == 250;
        },
        kWaitMs));
    EXPECT_EQ(dialog->windowTitle(), "Progress Information");
    EXPECT_EQ(dialog->findChild<SkinnedStatic*>("progressItem")->text(),
              "Copy \"a.txt\" in progress...");
    m_interaction.ProgressStep(3, 4);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return dialog->findChild<SkinnedStatic*>("progressAmount")->text().contains("75.00 %");
        },
        kWaitMs));
    // Hidden around a question of the operation, shown again after it.
    m_interaction.ProgressHide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kWaitMs));
    m_interaction.ProgressShow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kWaitMs));

    EXPECT_FALSE(m_interaction.CancelRequested());
    QTest::mouseClick(dialog->findChild<SkinnedButton*>("progressCancel"), Qt::LeftButton);
    EXPECT_TRUE(m_interaction.CancelRequested());
    EXPECT_TRUE(m_shared.m_abort.load());
    EXPECT_TRUE(dialog->isVisible()) << "Cancel asks; the operation ends the dialog";

    // The next operation starts without the old request.
    m_shared.m_abort = false;
    m_interaction.ProgressEnd();
    m_interaction.ProgressBegin("");
    EXPECT_FALSE(m_interaction.CancelRequested());
    m_interaction.ProgressEnd();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_window.findChild<ProgressDialog*>("progressDialog") == nullptr; }, kWaitMs));
    EXPECT_FALSE(m_shared.m_abort.load());
}

TEST_F(QtUserInteractionTest, TheSessionsEndCancelsOnlyARunningTransfer) {
    m_interaction.CancelRunningTransfer();
    EXPECT_FALSE(m_interaction.CancelRequested());
    EXPECT_FALSE(m_shared.m_abort.load());
    m_interaction.ProgressBegin("");
    m_interaction.CancelRunningTransfer();
    EXPECT_TRUE(m_interaction.CancelRequested());
    EXPECT_TRUE(m_shared.m_abort.load());
    m_interaction.ProgressEnd();
}

} // namespace
} // namespace pontix::ui
