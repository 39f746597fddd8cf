// What the installation's private folder check asks of an access list on Windows.
#pragma once

#include <windows.h>

#include <string>

namespace orvane {

// The user this process runs as, as a SID string ("S-1-5-21-…"); "" when it cannot be told.
std::wstring CurrentUserSid();

// Whether `acl` (a folder's access list; null: none, so everyone may do everything) lets anyone but
// `user` (a SID string), the system, the administrators or the creator-owner of what is made inside
// write, delete or change access.
bool OthersMayWrite(const ACL* acl, const std::wstring& user);

}  // namespace orvane
