#pragma once
// The rate and frame rate a session asks of its return picture. The
// session keeps one across its video senders: the next sender starts with
// it and a change reaches the current one.
namespace kvn::telemost {

struct SendFormat {
    int kbps = 1500;
    int fps = 30;
};

}  // namespace kvn::telemost
