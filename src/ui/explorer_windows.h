#pragma once

// The explorer windows of one instance. A transfer changes folders on both PCs; every
// window that shows one of them lists it again, not only the window the transfer began in.
// GUI thread only.

#include <string>
#include <vector>

namespace pontix::ui {

class ExplorerWindows {
public:
    // A window that wants to hear about changed folders, for as long as it is registered.
    class Member {
    public:
        virtual ~Member() = default;
        virtual std::string HostTag() const = 0;
        virtual void FolderChanged(const std::string& path) = 0;
    };

    void Add(Member* member) { m_members.push_back(member); }
    void Remove(Member* member) { std::erase(m_members, member); }

    // `path` on the PC of `hostTag` changed.
    void FolderChanged(const std::string& hostTag, const std::string& path) const {
        for (Member* member : std::vector<Member*>(m_members))
            if (member->HostTag() == hostTag)
                member->FolderChanged(path);
    }

private:
    std::vector<Member*> m_members;
};

} // namespace pontix::ui
