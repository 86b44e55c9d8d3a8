/*
 * Passes a command's error and warning texts on to the one host instance.
 */
#include "sornapi/hpxcommand.h"

#include "sornapi/hhost.h"

HPxCommand::~HPxCommand() = default;

void HPxCommand::displayError(const HString& text)
{
    HHost::instance().showError(text.str());
}

void HPxCommand::displayWarning(const HString& text)
{
    HHost::instance().showWarning(text.str());
}
