const root = dom.root();
return JSON.stringify({width: root.scrollWidth, height: root.scrollHeight});