/*
 * Exposes one operation, close, which asks the engine to load another scene.
 */
#include "frontend/HelpPage.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"

void HelpPage::reflect(eng::ClassBuilder<HelpPage>& c) { c.op("close", &HelpPage::close); }

void HelpPage::close() { engine().load_scene("wait"); }
