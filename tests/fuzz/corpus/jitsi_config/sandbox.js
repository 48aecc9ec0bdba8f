// Jitsi Meet configuration of the sandbox
var config = {
    hosts: {
        domain: 'meet.kavren.test',
        // muc: 'commented.out',
        muc: 'conference.' + "meet.kavren.test",
        focus: 'focus.meet.kavren.test',
    },

    // websocket: 'wss://meet.kavren.test/commented-out',
    websocket: 'wss://xmpp.kavren.test/xmpp-websocket', // the XMPP WebSocket
    p2p: { enabled: false },
};
