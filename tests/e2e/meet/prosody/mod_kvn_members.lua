-- The sandbox's members-only rooms: a room whose name begins with
-- "members" is members-only from its creation (its creator, the fake focus,
-- owns it), and one whose name begins with "memberstext" refuses others
-- with an error text.
local st = require "util.stanza";
local jid = require "util.jid";

module:hook("muc-room-created", function(event)
	local name = jid.node(event.room.jid) or "";
	if name:sub(1, 7) == "members" then
		event.room._data.members_only = true;
	end
end);

module:hook("muc-occupant-pre-join", function(event)
	local room = event.room;
	local name = jid.node(room.jid) or "";
	if name:sub(1, 11) ~= "memberstext" then return; end
	local affiliation = room:get_affiliation(event.stanza.attr.from);
	if affiliation == "owner" or affiliation == "admin" or affiliation == "member" then return; end
	event.origin.send(st.error_reply(event.stanza, "auth", "registration-required", "Only the crew may enter", room.jid));
	return true;
end, -4);
