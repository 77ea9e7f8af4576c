// Support for the component tests: COM set-up, a host window, an event recorder, the hooks of
// the loaded component, the journal, message pumping.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ComponentJournal.h"
#include "MessagePump.h"
#include "component/NerixHooks.h"
#include "framework/ControlSite.h"

// One event received through the site's callback; arguments converted to numbers.
struct CRecordedEvent {
    UINT controlId;
    DISPID dispid;
    std::vector<long> args; // in call order
};

class CEventRecorder : public IControlEventTarget {
public:
    void OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) override;
    std::vector<CRecordedEvent> events;
    // Called after recording, for tests that act inside the event.
    std::function<void(const CRecordedEvent&)> onEvent;
    // StatusChanged codes received, in order.
    std::vector<long> StatusCodes() const;
};

// Pumps messages until `done` holds or a generous bound passes; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD boundMs = 10000);
void PumpPending();

// Registered in-process server path of a class (empty when not registered).
std::string RegisteredServerPath(const char* clsidText);
std::string TempFilePath(const char* name);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// Fixture: COM (apartment), a visible host window, an event recorder. The component is
// registered once per process if needed (DllRegisterServer of the built module, loaded and
// freed again, so it is not loaded when a test starts).
class CComponentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CControlSitePtr Host(REFCLSID clsid, UINT id, RECT rect = {10, 10, 410, 310}, DWORD style = WS_VISIBLE,
                         HRESULT* hr = nullptr);
    template <class F> F Hook(const char* name) {
        F f = NerixHook<F>(name);
        EXPECT_NE(nullptr, f) << name;
        return f;
    }
    // "<Kind>#<n> " of the most recent control of a kind.
    std::string Prefix(int kind);

    HWND m_host = nullptr;
    CEventRecorder m_events;
    bool m_comStarted = false;
};
