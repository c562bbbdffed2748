#pragma once

// The copy and delete drivers over recording hosts: a local host and a remote host that note
// every call (with the copy context and direction they saw) and answer what the test scripts.
// The remote host sits on a real file service whose link never comes up.

#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
#include "hosts/clipboard_state.h"
#include "hosts/copy_tree.h"
#include "hosts/delete_driver.h"
#include "hosts/host_shared_state.h"
#include "hosts/remote_host.h"
#include "link/link_queues.h"
#include "link/link_state.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "protocol/remote_file_service.h"
#include "protocol/transfer_file_store.h"
#include "support/headless_interaction.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pontix::test {

// One call a recording host received.
struct HostCall {
    std::string m_operation;
    std::vector<std::string> m_paths{};
    bool m_move = false;
    bool m_job = false;
    // The context the operation would map with.
    std::string m_sourceRoot{};
    std::string m_targetRoot{};
    bool operator==(const HostCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HostCall& call) {
    out << call.m_operation << "(";
    for (const auto& path : call.m_paths)
        out << path << " ";
    return out << "move " << call.m_move << " job " << call.m_job << " " << call.m_sourceRoot
               << " -> " << call.m_targetRoot << ")";
}

// Records calls in a list shared by both hosts, so their order shows.
class CallLog {
public:
    std::vector<HostCall> m_calls;
    // Errors by operation name, returned (once each) instead of success.
    std::map<std::string, std::string> m_failures;

    std::string Answer(const std::string& operation) {
        auto failure = m_failures.find(operation);
        if (failure == m_failures.end())
            return {};
        std::string error = failure->second;
        m_failures.erase(failure);
        return error;
    }
};

inline std::vector<std::string> PathsOf(const std::vector<TransferItem>& items) {
    std::vector<std::string> paths;
    for (const TransferItem& item : items)
        paths.push_back(item.m_path);
    return paths;
}

class RecordingLocalHost : public CBaseHost {
public:
    RecordingLocalHost(const HostServices& services, CallLog& log)
        : CBaseHost(services), m_log(log) {}

    std::string CopyOneFile(const std::string& file, const std::u16string&, bool move) override {
        return Note({"CopyOneFile", {file}, move, false});
    }
    std::string CopyChildTree(const std::string& folder, const std::u16string&, bool move,
                              bool job) override {
        return Note({"CopyChildTree", {folder}, move, job});
    }
    std::string DeleteOneFile(const std::string& file, const std::u16string&, bool&) override {
        return Note({"DeleteOneFile", {file}});
    }
    std::string DeleteChildTree(const std::string& folder, const std::u16string&, bool&) override {
        return Note({"DeleteChildTree", {folder}});
    }

private:
    std::string Note(HostCall call) {
        call.m_operation = "local." + call.m_operation;
        call.m_sourceRoot = Context().SourceRoot();
        call.m_targetRoot = Context().TargetRoot();
        m_log.m_calls.push_back(call);
        return m_log.Answer(call.m_operation);
    }
    CallLog& m_log;
};

class RecordingRemoteHost : public CRemoteHost {
public:
    RecordingRemoteHost(const HostServices& services, RemoteHostLink link, CallLog& log)
        : CRemoteHost(services, link), m_log(log) {}

    std::string CopyMultiFile_Download(const std::string&, std::vector<TransferItem>& items,
                                       bool job) override {
        return Note({"CopyMultiFile_Download", PathsOf(items), false, job}, job);
    }
    std::string CopyMultiFile_Upload(const std::string&, std::vector<TransferItem>& items,
                                     bool move) override {
        return Note({"CopyMultiFile_Upload", PathsOf(items), move, false}, false);
    }
    std::string CopyChildTree(const std::string& folder, const std::u16string&, bool move,
                              bool job) override {
        return Note({"CopyChildTree", {folder}, move, job}, job);
    }
    std::string DeleteOneFile(const std::string& file, const std::u16string&, bool&) override {
        return Note({"DeleteOneFile", {file}}, false);
    }
    std::string DeleteChildTree(const std::string& folder, const std::u16string&, bool&) override {
        return Note({"DeleteChildTree", {folder}}, false);
    }

private:
    std::string Note(HostCall call, bool job) {
        call.m_operation = std::string(Direction() == TransferDirection::Upload ? "up." : "down.") +
                           call.m_operation;
        const CopyContext& context = job ? JobContext() : Context();
        call.m_sourceRoot = context.SourceRoot();
        call.m_targetRoot = context.TargetRoot();
        m_log.m_calls.push_back(call);
        return m_log.Answer(call.m_operation);
    }
    CallLog& m_log;
};

class CopyTreeFixture : public ::testing::Test {
protected:
    CopyTreeFixture()
        : m_queues(1), m_drives(WriteDrivesIni()), m_files(m_drives), m_store(m_files),
          m_service(m_trace, m_queues, m_state, m_files, m_store, m_kernelHost, {false, 7}),
          m_texts(
              m_profile, m_config.path().string(), [] { return std::uint16_t{0x409}; }, m_trace),
          m_ui(m_trace), m_services{m_shared, m_ui, m_texts, m_files, m_trace},
          m_local(m_services, m_log),
          m_remote(m_services, {m_service.Client(), m_state, m_ids}, m_log),
          m_copy({m_clipboard, m_shared, m_ui, m_texts, m_files, m_trace}, m_local),
          m_delete({m_clipboard, m_shared, m_ui, m_texts, m_trace}, m_local) {
        m_copy.SetRemoteHost(&m_remote);
    }

    static CSelItem Item(std::string_view host, const std::string& path, bool folder,
                         std::uint64_t size = 10) {
        CSelItem item;
        item.m_hostTag = std::string(host);
        item.m_path = path;
        item.m_widePath = platform::Utf16FromAnsi(path);
        item.m_type = folder ? "D" : "F";
        item.m_size = folder ? 0 : size;
        return item;
    }

    std::string Copy(std::vector<CSelItem> items, std::string_view targetHost,
                     const std::string& target, bool move = false, bool job = false) {
        m_clipboard.SetSelection(std::move(items));
        m_clipboard.SetTarget(std::string(targetHost), target, platform::Utf16FromAnsi(target));
        return m_copy.CopyTree(move, job);
    }

    std::vector<HeadlessInteraction::Question> MessageBoxes() const {
        std::vector<HeadlessInteraction::Question> boxes;
        for (const auto& question : m_ui.Questions())
            if (question.m_asked == HeadlessInteraction::Asked::MessageBox)
                boxes.push_back(question);
        return boxes;
    }

    // The scratch drive C: as a native path.
    std::filesystem::path Native(const std::string& relative) const {
        return m_c.path() / relative;
    }

    ScratchDir m_c{"copy-tree-c"};
    ScratchDir m_config{"copy-tree-cfg"};
    Trace m_trace;
    LinkQueues m_queues;
    LinkState m_state;
    KernelHost m_kernelHost;
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    PlatformTransferFileStore m_store;
    RemoteFileService m_service;
    PlatformProfileAccess m_profile;
    LanguageTexts m_texts;
    HostSharedState m_shared;
    HeadlessInteraction m_ui;
    HostServices m_services;
    TransferIdSource m_ids;
    CallLog m_log;
    RecordingLocalHost m_local;
    RecordingRemoteHost m_remote;
    ClipboardState m_clipboard;
    CopyDriver m_copy;
    DeleteDriver m_delete;

private:
    std::string WriteDrivesIni() {
        std::ofstream(m_config.path() / "drives.ini")
            << "C = \"" << m_c.path().string() << "\", fixed\n";
        return m_config.path().string();
    }
};

} // namespace pontix::test
