#include "local_host_fixture.h"

#include <thread>

namespace pontix::test {
namespace {

// The progress display's Abort runs on another thread than the copy.
class AbortFromAnotherThread : public HeadlessInteraction {
public:
    AbortFromAnotherThread(Trace& trace, HostSharedState& shared)
        : HeadlessInteraction(trace), m_shared(shared) {}
    void ProgressStep(uint64_t index, uint64_t count) override {
        HeadlessInteraction::ProgressStep(index, count);
        if (index == 1)
            std::thread([this] { m_shared.m_abort = true; }).join();
    }

private:
    HostSharedState& m_shared;
};

using LocalHostThreads = LocalHostFixture;

TEST_F(LocalHostThreads, AbortSetOnAnotherThreadEndsTheCopy) {
    AbortFromAnotherThread ui(m_trace, m_shared);
    CLocalHost host(HostServices{m_shared, ui, *m_texts, *m_files, m_trace}, *m_registry,
                    *m_network);
    host.Context().Set("C:\\", "D:\\");
    MakeFile('C', "big", 3 * CLocalHost::kCopyBlockBytes);
    ui.ProgressBegin("");
    EXPECT_EQ(host.CopyOneFile("C:\\big", u"C:\\big", false), "User Abort !!");
    EXPECT_TRUE(Names('D', "").empty());
}

TEST_F(LocalHostThreads, HeadlessInteractionTakesQuestionsFromManyThreads) {
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i) {
        askers.emplace_back([this, i] {
            m_ui->ConfirmReplace({ConfirmKind::ReplaceExisting, "t", "", std::to_string(i)});
            m_ui->MessageBox("m", "c", message_box::kYesNo);
            m_ui->CancelRequested();
        });
    }
    for (auto& asker : askers)
        asker.join();
    EXPECT_EQ(m_ui->Questions().size(), 8u);
}

TEST(HeadlessInteractionDefaults, SafeAnswersUnlessScripted) {
    Trace trace;
    HeadlessInteraction ui(trace);
    const ConfirmQuestion question{ConfirmKind::DeleteSystem, "q", "c", "C:\\x"};
    EXPECT_EQ(ui.ConfirmDelete(question), ConfirmAnswer::No);
    EXPECT_EQ(ui.ConfirmReplace(question), ConfirmAnswer::No);
    const std::pair<uint32_t, int> boxes[] = {{message_box::kOk, message_box::kIdOk},
                                              {message_box::kOkCancel, message_box::kIdCancel},
                                              {message_box::kYesNo, message_box::kIdNo},
                                              {message_box::kYesNoCancel, message_box::kIdCancel}};
    for (auto [flags, result] : boxes)
        EXPECT_EQ(ui.MessageBox("t", "c", flags | message_box::kIconStop), result) << flags;
    ui.QueueConfirmAnswer(ConfirmAnswer::YesToAll);
    ui.QueueMessageBoxAnswer(message_box::kIdYes);
    EXPECT_EQ(ui.ConfirmDelete(question), ConfirmAnswer::YesToAll);
    EXPECT_EQ(ui.MessageBox("t", "c", message_box::kYesNo), message_box::kIdYes);
    EXPECT_EQ(ui.ConfirmDelete(question), ConfirmAnswer::No);

    EXPECT_FALSE(ui.CancelRequested());
    ui.RequestCancelAfter(2);
    EXPECT_FALSE(ui.CancelRequested());
    EXPECT_FALSE(ui.CancelRequested());
    EXPECT_TRUE(ui.CancelRequested());
    ui.RequestCancelAfter(std::nullopt);
    EXPECT_FALSE(ui.CancelRequested());
}

} // namespace
} // namespace pontix::test
