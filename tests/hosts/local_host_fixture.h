#pragma once

#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
#include "hosts/host_shared_state.h"
#include "hosts/local_host.h"
#include "hosts/network_access.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "support/headless_interaction.h"
#include "support/scratch_dir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace pontix::test {

// A complete local host over scratch drives: C: and D: are scratch folders, R: is the root
// folder of this machine (used only for path checks, never written), and the documents folder
// is C:\Documents.
class LocalHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_c.path());
        std::filesystem::create_directories(m_d.path());
        std::filesystem::create_directories(m_c.path() / "Documents");
        std::ofstream(m_config.path() / "drives.ini")
            << "C = \"" << m_c.path().string() << "\", fixed\n"
            << "D = \"" << m_d.path().string() << "\", fixed\n"
            << "R = /, fixed\n";
        m_drives = std::make_unique<platform::DriveTable>(m_config.path().string());
        m_files = std::make_unique<platform::FileSystem>(*m_drives);
        m_texts = std::make_unique<LanguageTexts>(
            m_profile, m_config.path().string(), [] { return uint16_t{0x409}; }, m_trace);
        m_registry = std::make_unique<PlatformRegistryAccess>(m_config.path().string());
        m_ui = std::make_unique<HeadlessInteraction>(m_trace);
        m_hostTexts = std::make_unique<HostTexts>(*m_texts, m_shared, m_trace);
        m_network = std::make_unique<NetworkAccess>(nullptr, *m_ui, *m_hostTexts, m_trace);
        m_host = std::make_unique<CLocalHost>(
            HostServices{m_shared, *m_ui, *m_texts, *m_files, m_trace}, *m_registry, *m_network);
        m_host->SetDocumentsFolder("C:\\Documents");
    }

    // Native path of "C:/relative" or "D:/relative" written with '/'.
    std::filesystem::path Native(char drive, const std::string& relative) const {
        return (drive == 'C' ? m_c.path() : m_d.path()) / relative;
    }
    static std::string Win(char drive, const std::string& relative) {
        std::string path = std::string(1, drive) + ":\\";
        for (char c : relative)
            path += c == '/' ? '\\' : c;
        return path;
    }
    static std::u16string Wide(const std::string& path) {
        return std::u16string(path.begin(), path.end());
    }

    std::vector<char> MakeFile(char drive, const std::string& relative, size_t size,
                               uint32_t seed = 1) const {
        std::vector<char> bytes(size);
        uint32_t x = seed * 2654435761u + 7u;
        for (char& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<char>(x >> 16);
        }
        const auto native = Native(drive, relative);
        std::filesystem::create_directories(native.parent_path());
        std::ofstream(native, std::ios::binary).write(bytes.data(), bytes.size());
        return bytes;
    }
    std::vector<char> ReadFile(char drive, const std::string& relative) const {
        std::ifstream in(Native(drive, relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(char drive, const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::symlink_status(Native(drive, relative)));
    }
    // Every name in a folder, hidden ones included (staging files start with a dot).
    std::vector<std::string> Names(char drive, const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(drive, folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void MakeReadOnly(char drive, const std::string& relative) const {
        std::filesystem::permissions(Native(drive, relative),
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }
    std::vector<HeadlessInteraction::Question> Asked(HeadlessInteraction::Asked kind) const {
        std::vector<HeadlessInteraction::Question> asked;
        for (auto& question : m_ui->Questions()) {
            if (question.m_asked == kind)
                asked.push_back(question);
        }
        return asked;
    }

    ScratchDir m_config{"config"};
    ScratchDir m_c{"drive-c"};
    ScratchDir m_d{"drive-d"};
    Trace m_trace;
    PlatformProfileAccess m_profile;
    HostSharedState m_shared;
    std::unique_ptr<platform::DriveTable> m_drives;
    std::unique_ptr<platform::FileSystem> m_files;
    std::unique_ptr<LanguageTexts> m_texts;
    std::unique_ptr<PlatformRegistryAccess> m_registry;
    std::unique_ptr<HeadlessInteraction> m_ui;
    std::unique_ptr<HostTexts> m_hostTexts;
    std::unique_ptr<NetworkAccess> m_network; // without the network library
    std::unique_ptr<CLocalHost> m_host;
};

} // namespace pontix::test
