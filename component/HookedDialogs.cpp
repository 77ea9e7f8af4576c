/*
 * Asks the controls' questions, each first through AnswerDialog, which may hold a scripted answer
 * or a cancel, and otherwise through the matching real dialog. Every outcome is journalled under
 * the control's prefix, with a chosen path or host quoted and passwords never written. PowerOnHost
 * joins the power-on question with sending the wake packet, and remembers the MAC only after a
 * successful send.
 */
#include "component/HookedDialogs.h"

#include <vector>

#include "component/DispatchTable.h"
#include "component/PowerOn.h"
#include "component/Runtime.h"

namespace nxocx {

bool AskOpenFile(const std::string& prefix, HWND owner, const wchar_t* title, std::wstring* path) {
    bool cancel = false;
    std::wstring answer;
    // When the hook answers, no dialog is shown; a cancel answer leaves path unchanged.
    if (AnswerDialog("Open", &cancel, &answer)) {
        Journal(prefix + " [Open] " + (cancel ? std::string("cancel") : QuoteText(answer)));
        if (!cancel)
            *path = answer;
        return !cancel;
    }
    bool ok = ShowFileDialog(owner, title, false, L"", path);
    Journal(prefix + " [Open] " + (ok ? QuoteText(*path) : std::string("cancel")));
    return ok;
}

bool AskSaveFile(const std::string& prefix, HWND owner, const wchar_t* title, const std::wstring& suggested,
                 std::wstring* path) {
    bool cancel = false;
    std::wstring answer;
    if (AnswerDialog("Save", &cancel, &answer)) {
        Journal(prefix + " [Save] " + (cancel ? std::string("cancel") : QuoteText(answer)));
        if (!cancel)
            *path = answer;
        return !cancel;
    }
    bool ok = ShowFileDialog(owner, title, true, suggested, path);
    Journal(prefix + " [Save] " + (ok ? QuoteText(*path) : std::string("cancel")));
    return ok;
}

bool AskPowerOn(const std::string& prefix, HWND owner, SPowerOnFields* fields) {
    bool cancel = false;
    std::wstring answer;
    bool answered = AnswerDialog("PowerOn", &cancel, &answer);
    if (answered && !cancel) {
        // Splits at every comma: "pc1,00-11,,9" gives four parts, the third empty.
        std::vector<std::wstring> parts;
        for (size_t start = 0;;) {
            size_t comma = answer.find(L',', start);
            parts.push_back(answer.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
            if (comma == std::wstring::npos)
                break;
            start = comma + 1;
        }
        // The loop always pushes at least one part, so parts[0] exists even for an empty answer.
        fields->host = parts[0];
        fields->mac = parts.size() > 1 ? parts[1] : std::wstring();
        // Address and port change only when their parts are given, even if empty; the MAC is
        // replaced even when missing.
        if (parts.size() > 2)
            fields->broadcast = parts[2];
        if (parts.size() > 3)
            fields->port = parts[3];
    } else if (!answered) {
        cancel = !ShowPowerOnDialog(owner, fields);
    }
    Journal(prefix + " [PowerOn] " + (cancel ? std::string("cancel") : QuoteText(fields->host + L"," + fields->mac)));
    return !cancel;
}

bool AskConnect(const std::string& prefix, HWND owner, std::wstring* host, std::wstring* password) {
    bool cancel = false;
    std::wstring answer;
    bool answered = AnswerDialog("Connect", &cancel, &answer);
    if (answered && !cancel) {
        size_t comma = answer.find(L',');
        *host = answer.substr(0, comma);
        *password = comma == std::wstring::npos ? std::wstring() : answer.substr(comma + 1);
        cancel = host->empty();
    } else if (!answered) {
        cancel = !ShowConnectDialog(owner, host, password);
    }
    Journal(prefix + " [Connect] " + (cancel ? std::string("cancel") : QuoteText(*host)));
    return !cancel;
}

bool AskPassword(const std::string& prefix, HWND owner, const std::wstring& host, std::wstring* password) {
    bool cancel = false;
    std::wstring answer;
    bool answered = AnswerDialog("Password", &cancel, &answer);
    if (answered && !cancel)
        *password = answer;
    else if (!answered)
        cancel = !ShowPasswordDialog(owner, host, password);
    // Only OK or cancel is journalled, never the password.
    Journal(prefix + " [Password] " + (cancel ? "cancel" : "OK"));
    return !cancel;
}

bool PowerOnHost(const std::string& prefix, HWND owner, const std::wstring& host) {
    SPowerOnFields fields;
    fields.host = host;
    // The MAC remembered for the host and the default address and port pre-fill the question.
    fields.mac = RecallMac(host);
    fields.broadcast = kDefaultWakeAddress;
    fields.port = std::to_wstring(kDefaultWakePort);
    if (!AskPowerOn(prefix, owner, &fields))
        return false;
    std::wstring error;
    if (!SendWakeOnLan(fields, &error)) {
        // The send error goes through ShowControlMessage, so a hook can answer it too.
        ShowControlMessage(prefix, owner, error);
        return false;
    }
    // Remembered under the host as finally answered, which may differ from the one passed in.
    RememberMac(fields.host, fields.mac);
    return true;
}

void ShowControlMessage(const std::string& prefix, HWND owner, const std::wstring& text) {
    bool cancel = false;
    std::wstring answer;
    if (AnswerDialog("Message", &cancel, &answer)) {
        // An answered message is never shown.
        Journal(prefix + " [Message] " + (cancel ? "cancel" : "OK"));
        return;
    }
    MessageBoxW(owner, text.c_str(), L"Nerix", MB_OK | MB_ICONINFORMATION);
    Journal(prefix + " [Message] OK");
}

} // namespace nxocx
