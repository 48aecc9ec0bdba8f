"""How the WebRTC test peers (aiortc) and the program hand each other
JSON files in one folder: written whole (through a temporary name), waited
for with a limit."""
import asyncio
import json
import os
import time


class Folder:
    def __init__(self, path):
        self.path = path
        os.makedirs(path, exist_ok=True)

    async def wait(self, name, seconds):
        """The file's JSON once it exists; TimeoutError after `seconds`."""
        path = os.path.join(self.path, name)
        until = time.time() + seconds
        while not os.path.exists(path):
            if time.time() > until:
                raise TimeoutError("no " + name)
            await asyncio.sleep(0.05)
        with open(path) as f:
            return json.loads(f.read() or "{}")

    def write(self, name, value):
        path = os.path.join(self.path, name)
        with open(path + ".tmp", "w") as f:
            json.dump(value, f)
        os.replace(path + ".tmp", path)
