// WriteOwnerOnlyFile of signing_system.h: a new file whose access list grants the current
// user full access and nobody else anything, protected from the folder's inherited entries
// (so neither Administrators nor Users of a shared folder gain access through it).
#include "signing_system.h"

#include "unique_handle_core.h"

#include <windows.h>

#include <vector>

namespace {

// The current user's SID, in a buffer of the token's user information.
bool CurrentUserSid(std::vector<unsigned char>& buffer, PSID& sid)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    const CKernelHandle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return false;
    }
    sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return true;
}

// An access list of one entry: full access for `sid`.
bool OwnerOnlyAcl(PSID sid, std::vector<unsigned char>& acl)
{
    acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid));
    auto* list = reinterpret_cast<PACL>(acl.data());
    return ::InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
           ::AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, sid);
}

bool WriteAll(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && ::FlushFileBuffers(file);
}

} // namespace

bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& problem)
{
    std::vector<unsigned char> userBuffer;
    std::vector<unsigned char> acl;
    PSID user = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    if (!CurrentUserSid(userBuffer, user) || !OwnerOnlyAcl(user, acl) ||
        !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE) ||
        !::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        problem = "the access list that lets only its owner read it could not be made";
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    // CREATE_NEW: an existing file is never written through.
    CFileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        problem = error == ERROR_FILE_EXISTS ? "exists already; a key file is never overwritten"
                                             : "cannot be created (error " + std::to_string(error) + ")";
        return false;
    }
    if (!WriteAll(file.get(), bytes)) {
        problem = "cannot be written (error " + std::to_string(::GetLastError()) + ")";
        file.reset();
        ::DeleteFileA(path.c_str());
        return false;
    }
    return true;
}
