// CBUZZERSTGViewCtrl: the view controller of the buzzer settings plug-in. It
// adds to CFormViewCtrl what is particular to this plug-in: its data size 64,
// the one page CBUZZERSTGView, the default buzzer record for the host's data
// manager, the reload of the page whenever it is shown, and the batch-save
// function codes routed to the page.
//
// Made by the application object's InitInstance and destroyed by its
// ExitInstance. Same threading and ownership rules as CFormViewCtrl. Its
// engine is BuzzerSettingEngine, reached through EngineApi.
#pragma once

#include <cstdint>

#include "plugin/CFormViewCtrl.h"
#include "plugin/PluginExports.h"

class CBUZZERSTGViewCtrl : public CFormViewCtrl {
public:
    // The plug-in info values 0x1000A, 0x00010000 and 64.
    CBUZZERSTGViewCtrl();
    // Closes the engine; the base then finalises (closing it again does
    // nothing).
    ~CBUZZERSTGViewCtrl() override;

    // 0x1000A: the default record (header from the plug-in info values,
    // default payload) into the host's data manager: 0, or -1 when the
    // type is another, no host context or data manager is set, or the manager
    // has no entry of the type.
    int32_t WriteDefaultPluginData(PluginDataType type) override;
    // 6 and 35 -> 1; 16, 32, 48, 49, 50 -> the active page's batch
    // operations or reload (-9995 when no page is active); other -> -9995.
    int32_t CallFunction(int32_t code, int32_t argument) override;
    // Reloads the active page from the data manager.
    void OnPageShown() override;
    // One CBUZZERSTGView.
    void CreatePages() override;
    // EngineApi's OpenEngine and CloseEngine.
    EngineHandle OpenEngine(PrinterPort* port) override;
    void CloseEngine(EngineHandle* handle) override;
};
