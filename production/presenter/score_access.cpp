/*
 * Forwards score edits and clock calls to one process-wide Scoreboards through a plain pointer
 * that it does not own, so whoever installs an object must take it out with null before destroying
 * it. The pointer has no lock, which is why installing and calling must share the GUI thread.
 */
#include "production/presenter/score_access.h"

namespace kvn::presenter {

namespace {
Scoreboards* processBoards = nullptr;  // GUI thread
}  // namespace

void setProcessScoreboards(Scoreboards* boards)
{
    processBoards = boards;
}

void editScore(const std::string& key, const std::function<void(ScoreParams&)>& edit, bool structural)
{
    if (processBoards)
        processBoards->editScore(key, edit, structural);
}

ClockState clockState(const std::string& key)
{
    return processBoards ? processBoards->clockState(key) : ClockState{};
}

void setClock(const std::string& key, double ms)
{
    if (processBoards)
        processBoards->setClock(key, ms);
}

void clockStart(const std::string& key)
{
    if (processBoards)
        processBoards->clockStart(key);
}

void clockStop(const std::string& key)
{
    if (processBoards)
        processBoards->clockStop(key);
}

void setShotClock(const std::string& key, double ms)
{
    if (processBoards)
        processBoards->setShotClock(key, ms);
}

}  // namespace kvn::presenter
