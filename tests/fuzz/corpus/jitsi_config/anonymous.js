var config = {
  hosts: {
    domain: 'meet.example.org',
    anonymousdomain: "guest.example.org",
    // muc: 'commented.example.org',
    muc: 'conference.' + "meet.example.org", // joined
  },
  bosh: someVariable,
  websocket: '//ws.example.org/x?a=b',
};