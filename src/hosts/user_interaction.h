#pragma once

#include <cstdint>
#include <string>

// Everything a file operation says to or asks of a person goes through this one interface:
// message boxes, replace and delete confirmations, and the progress display with its cancel
// button. The Qt front end shows dialogs; the headless one answers the safe default; the pipe
// service forwards the questions to its client programs.
namespace pontix {

// Message box flags (the values of the system this program came from).
namespace message_box {
constexpr uint32_t kOk = 0x0;
constexpr uint32_t kOkCancel = 0x1;
constexpr uint32_t kYesNoCancel = 0x3;
constexpr uint32_t kYesNo = 0x4;
constexpr uint32_t kButtonMask = 0xF;
constexpr uint32_t kIconStop = 0x10;
constexpr uint32_t kIconQuestion = 0x20;
constexpr uint32_t kIconExclamation = 0x30;
constexpr uint32_t kIconInformation = 0x40;

// Results.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
} // namespace message_box

// The answers of a replace or delete confirmation.
enum class ConfirmAnswer { Yes, No, YesToAll, Abort };

// Why a confirmation is asked.
enum class ConfirmKind {
    ReplaceExisting,
    ReplaceReadOnly,
    ReplaceSystem,
    DeleteReadOnly,
    DeleteSystem,
};

struct ConfirmQuestion {
    ConfirmKind m_kind = ConfirmKind::ReplaceExisting;
    std::string m_text;    // the whole question as it is shown
    std::string m_caption; // empty: the dialog's own title
    std::string m_path;    // the item asked about (Windows form)
};

// The network password question, asked when a share or server refuses this user. The person's
// answer is used for this run only and is never written anywhere.
struct NetworkPasswordQuestion {
    std::string m_server; // "\\server" or "\\server\share"
    std::string m_text;   // the line above the fields
};

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // Returns one of the message_box::kId* results.
    virtual int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) = 0;

    virtual ConfirmAnswer ConfirmReplace(const ConfirmQuestion& question) = 0;
    virtual ConfirmAnswer ConfirmDelete(const ConfirmQuestion& question) = 0;

    // The progress display of one transfer. Begin ends a running one first.
    virtual void ProgressBegin(const std::string& title) = 0;
    virtual bool ProgressRunning() const = 0;
    // The item being worked on ("Copy "x" in progress...").
    virtual void ProgressItem(const std::string& text) = 0;
    // Block `index` (1-based) of `count` of the current item.
    virtual void ProgressStep(uint64_t index, uint64_t count) = 0;
    // Hidden around a modal question of the operation, shown again after it.
    virtual void ProgressHide() = 0;
    virtual void ProgressShow() = 0;
    virtual void ProgressEnd() = 0;
    // Changes whenever the progress display moves; a waiting operation that sees it change
    // knows the transfer is alive.
    virtual uint64_t ProgressValue() const = 0;

    // True once the person asked to stop the running operation (the progress dialog's Abort).
    virtual bool CancelRequested() = 0;

    // True with the typed user name and password on OK; false on Cancel. `user` and
    // `password` come in with the texts typed last time. Where nobody can answer, Cancel.
    virtual bool AskNetworkPassword(const NetworkPasswordQuestion& question, std::string& user,
                                    std::string& password) {
        (void)question;
        (void)user;
        (void)password;
        return false;
    }
};

} // namespace pontix
