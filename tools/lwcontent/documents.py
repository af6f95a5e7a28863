"""Strict readers for the packs file and the dictionary.

Both documents are read the way the game reads them: a wrong root, a missing
attribute, a language element out of place or stray text rejects the document.
Every problem is reported with the file and line where it sits, and reading
goes on so that one run shows all of them.
"""
import xml.parsers.expat

# The ten languages, in the order their elements and attributes appear.
LANGUAGES = ['pt', 'en', 'es', 'de', 'fr', 'it', 'ja', 'zh', 'zh-Hans', 'zh-Hant']
# The six languages a child can learn: they are spelled and spoken.
LEARNING = ['pt', 'en', 'es', 'de', 'fr', 'it']
# The languages drawn with the extended (CJK) fonts.
EXTENDED = ['ja', 'zh', 'zh-Hans', 'zh-Hant']


class Node:
    __slots__ = ('name', 'attrs', 'children', 'text', 'line', 'stray')

    def __init__(self, name, attrs, line):
        self.name = name
        self.attrs = attrs
        self.children = []
        self.text = ''
        self.line = line
        self.stray = []  # (line, text) of non-blank text beside child elements


class Word:
    __slots__ = ('id', 'texts', 'line')

    def __init__(self, id_, texts, line):
        self.id = id_
        self.texts = texts  # language code -> text
        self.line = line


class Pack:
    __slots__ = ('id', 'names', 'words', 'line')

    def __init__(self, id_, names, words, line):
        self.id = id_
        self.names = names  # language code -> display name, backslash-n already a line break
        self.words = words
        self.line = line


class Problems:
    """Collects 'file:line: message' errors and warnings."""

    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, path, line, message):
        self.errors.append(f'{path}:{line}: error: {message}' if line else f'{path}: error: {message}')

    def warning(self, path, line, message):
        self.warnings.append(f'{path}:{line}: warning: {message}' if line else f'{path}: warning: {message}')


def parse_tree(path, problems):
    """Returns the root Node of an XML file, or None after reporting why not."""
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError as e:
        problems.error(path, 0, f'cannot be read ({e.strerror})')
        return None
    parser = xml.parsers.expat.ParserCreate('utf-8')
    parser.ordered_attributes = True
    stack = []
    root = []

    def start(name, attrs):
        node = Node(name, list(zip(attrs[0::2], attrs[1::2])), parser.CurrentLineNumber)
        if stack:
            stack[-1].children.append(node)
        else:
            root.append(node)
        stack.append(node)

    def end(_name):
        node = stack.pop()
        if node.children and node.text.strip():
            node.stray.append((node.line, node.text.strip()))

    def chars(text):
        if stack:
            stack[-1].text += text

    def doctype(*_args):
        problems.error(path, parser.CurrentLineNumber, 'a document type declaration is not allowed')

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = chars
    parser.StartDoctypeDeclHandler = doctype
    try:
        parser.Parse(data, True)
    except xml.parsers.expat.ExpatError as e:
        problems.error(path, e.lineno, f'not well-formed XML: {xml.parsers.expat.ErrorString(e.code)}')
        return None
    return root[0] if root else None


def read_word(path, node, problems):
    """A Word element: attribute "id", then exactly the ten language elements in order."""
    names = [a for a, _ in node.attrs]
    if 'id' not in names:
        problems.error(path, node.line, 'Word without the attribute "id"')
    for extra in names:
        if extra != 'id':
            problems.warning(path, node.line, f'Word has an attribute "{extra}" that the game ignores')
    word_id = dict(node.attrs).get('id', '')
    for line, text in node.stray:
        problems.error(path, line, f'Word "{word_id}" holds stray text "{text[:20]}"')
    found = [c.name for c in node.children]
    if found != LANGUAGES:
        for i, want in enumerate(LANGUAGES):
            got = node.children[i] if i < len(node.children) else None
            if got is None:
                problems.error(path, node.line, f'Word "{word_id}" lacks the element "{want}" '
                                                f'(expected the ten languages in the order {", ".join(LANGUAGES)})')
                break
            if got.name != want:
                problems.error(path, got.line, f'Word "{word_id}": found "{got.name}" where "{want}" must come '
                                               f'(expected the ten languages in the order {", ".join(LANGUAGES)})')
                break
        else:
            extra = node.children[len(LANGUAGES)]
            problems.error(path, extra.line, f'Word "{word_id}": unexpected element "{extra.name}" after "zh-Hant"')
    texts = {}
    for child in node.children:
        if child.children:
            problems.error(path, child.children[0].line,
                           f'Word "{word_id}": element "{child.name}" may hold text only')
        if child.attrs:
            problems.warning(path, child.line, f'Word "{word_id}": element "{child.name}" has attributes the game ignores')
        texts.setdefault(child.name, child.text)
    return Word(word_id, texts, node.line)


def read_packs(path, problems):
    """Reads the packs file; returns the list of Pack (possibly partial on errors)."""
    root = parse_tree(path, problems)
    if root is None:
        return []
    if root.name != 'ThemePackList':
        problems.error(path, root.line, f'the root element must be "ThemePackList", not "{root.name}"')
        return []
    for line, text in root.stray:
        problems.error(path, line, f'stray text "{text[:20]}" in ThemePackList')
    packs = []
    for node in root.children:
        if node.name != 'ThemePack':
            problems.error(path, node.line, f'unexpected element "{node.name}" in ThemePackList (only ThemePack may follow)')
            continue
        attrs = dict(node.attrs)
        pack_id = attrs.get('id')
        if pack_id is None:
            problems.error(path, node.line, 'ThemePack without the attribute "id"')
            pack_id = ''
        order = [a for a, _ in node.attrs]
        if order != ['id'] + LANGUAGES and set(order) >= set(['id'] + LANGUAGES):
            problems.warning(path, node.line, f'ThemePack "{pack_id}": attributes are not in the order id, '
                                              + ', '.join(LANGUAGES))
        names = {}
        for lang in LANGUAGES:
            if lang not in attrs:
                problems.error(path, node.line, f'ThemePack "{pack_id}" lacks the name attribute "{lang}"')
            else:
                names[lang] = attrs[lang].replace('\\n', '\n')
        for extra in order:
            if extra not in ['id'] + LANGUAGES:
                problems.warning(path, node.line, f'ThemePack "{pack_id}" has an attribute "{extra}" that the game ignores')
        for line, text in node.stray:
            problems.error(path, line, f'ThemePack "{pack_id}" holds stray text "{text[:20]}"')
        words = []
        for child in node.children:
            if child.name != 'Word':
                problems.error(path, child.line, f'unexpected element "{child.name}" in ThemePack "{pack_id}" '
                                                 '(only Word may follow)')
                continue
            words.append(read_word(path, child, problems))
        packs.append(Pack(pack_id, names, words, node.line))
    return packs


def read_dictionary(path, problems):
    """Reads the dictionary; returns the list of Word in document order."""
    root = parse_tree(path, problems)
    if root is None:
        return []
    if root.name != 'ArrayOfWord':
        problems.error(path, root.line, f'the root element must be "ArrayOfWord", not "{root.name}"')
        return []
    for line, text in root.stray:
        problems.error(path, line, f'stray text "{text[:20]}" in ArrayOfWord')
    words = []
    for node in root.children:
        if node.name != 'Word':
            problems.error(path, node.line, f'unexpected element "{node.name}" in ArrayOfWord (only Word may follow)')
            continue
        word = read_word(path, node, problems)
        # The game turns backslash-n into a line break in dictionary texts.
        word.texts = {k: v.replace('\\n', '\n') for k, v in word.texts.items()}
        words.append(word)
    return words


def plain_letter(ch):
    """The name of a letter's clip: its lower-case form without marks.

    ñ, ä, ö, ü and ç have names of their own; every other letter loses its
    accents (é gives e). Matches what the games ask for when a letter is tapped.
    """
    import unicodedata
    special = {'ñ': 'ns', 'ä': 'at', 'ö': 'ot', 'ü': 'ut', 'ç': 'cs'}
    if ch in special:
        return special[ch]
    decomposed = unicodedata.normalize('NFD', ch)
    stripped = ''.join(c for c in decomposed if unicodedata.category(c) != 'Mn')
    return unicodedata.normalize('NFC', stripped)


def is_letter(ch):
    import unicodedata
    return unicodedata.category(ch) in ('Lu', 'Ll', 'Lt', 'Lm', 'Lo')


def letters_of(text):
    """The clip names of the letters that tapping the letters of `text` asks for."""
    return {plain_letter(ch) for ch in text.lower() if is_letter(ch)}
