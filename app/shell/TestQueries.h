// The questions only tests ask the running program on its instance socket, answered only when the program
// runs with VIREKO_TEST_QUERIES=1: "state" (the program's state as one JSON object) and "hide <id>".
#pragma once

namespace vireko {

class AppDelegate;
class SingleInstance;

// `reopens` counts the reopen requests the instance answered; it must outlive the instance.
void answerTestQueries(SingleInstance& instance, AppDelegate& delegate, const int& reopens);

}  // namespace vireko
