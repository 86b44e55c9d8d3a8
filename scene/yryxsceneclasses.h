// The scene model's class registration: its classes in one ordered table, registered after the
// object model's, once, at load or by the first object that needs a class id of the table.
#pragma once

namespace ryxsdk_600
{

void YRyxSceneModel_RegisterClasses();

} // namespace ryxsdk_600
